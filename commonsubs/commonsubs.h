// The step-parameter library: everything the programs call.
#pragma once

#include "bases.h"       // base codes, step types, HPTable, FCTable, capacities
#include "records.h"     // fixed-field records: putrec, getrec, channels, run-ending failures
#include "parfile.h"     // parameter files: gethp, puthp, dumphp, header texts
#include "seqfile.h"     // sequence files: getseq, putseq
#include "fcfile.h"      // force-constant files: getfc, putfc
#include "energyfile.h"  // energy files: gete, pute
#include "energy.h"      // deformation energy of a window, and the fast scan of a sequence
#include "ssort.h"       // the ranking sort: ssort
#include "modelwriter.h" // models: putmodel, with nucleosome sites and a per-record hook
#include "tables.h"      // the programs' large tables, reserved at start-up: reservetables
