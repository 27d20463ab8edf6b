// The built programs that the end-to-end drivers run, by name: those whose
// path the build passed in (<NAME>_BIN).
#pragma once

#include <map>
#include <string>

inline const std::map<std::string, std::string>& programs() {
  static const std::map<std::string, std::string> p = {
#ifdef POSENERGY_BIN
      {"posenergy", POSENERGY_BIN},
#endif
#ifdef SITEMODEL_BIN
      {"sitemodel", SITEMODEL_BIN},
#endif
#ifdef ARRAYRANK_BIN
      {"arrayrank", ARRAYRANK_BIN},
#endif
#ifdef RESTMODEL_BIN
      {"restmodel", RESTMODEL_BIN},
#endif
#ifdef BPCOORD_BIN
      {"bpcoord", BPCOORD_BIN},
#endif
  };
  return p;
}
