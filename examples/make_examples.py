#!/usr/bin/env python3
"""Writes the example data set next to this script and checks it.

    eq.par      equilibrium step parameters of the 16 step types
    nuc147.par  deformed set: 147 base pairs wound into a left-handed superhelix
    fc.dat      6 x 6 force constants of the 16 step types
    seq.txt     a 3,000-base test sequence

Everything is computed here from the constants below with a fixed seed and the
standard library only, so a second run rewrites the same bytes.  After writing,
the script reads the deformed set back from its own text, chains the base-pair
frames and prints the superhelix it makes; it also checks that every
force-constant matrix, as written, is symmetric positive definite.

Usage: python3 make_examples.py
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

BASES = "ACGT"
STEPS = [b1 + b2 for b1 in BASES for b2 in BASES]          # AA, AC, ..., TT
PAIR_NAME = {"A": "A-T", "C": "C-G", "G": "G-C", "T": "T-A"}
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}

# Reading a step on the other strand changes the sign of Shift and Tilt.
STRAND_SIGN = (-1, 1, 1, -1, 1, 1)


def other_strand(step):
    return COMPLEMENT[step[1]] + COMPLEMENT[step[0]]


# ---------------------------------------------------------------- number text

def fixed(value, width, decimals):
    """Right-aligned fixed point, rounded to nearest; zero never gets a sign.

    Refuses a value so close to a rounding tie that the last bit of a
    library sine or cosine could change its digits: the files must not
    depend on the machine that runs this script.
    """
    scaled = abs(value) * 10 ** decimals
    if abs(scaled - math.floor(scaled) - 0.5) < 1e-6:
        sys.exit("value %r lies on a rounding tie" % value)
    text = "%*.*f" % (width, decimals, value)
    if float(text) == 0.0:
        text = "%*.*f" % (width, decimals, 0.0)
    if len(text) != width:
        sys.exit("value %r does not fit %d columns" % (value, width))
    return text


# ----------------------------------------------------- pseudo-random numbers

class SplitMix64:
    """Small 64-bit generator; its output is fixed by the seed alone."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n          # n is tiny: the bias is negligible


# ------------------------------------------------------------ parameter file

def par_header(count):
    return [
        "%4d base-pairs" % count,
        "%4d ***local base-pair & step parameters***" % 0,
        "    " + " title  " * 12,
    ]


def par_record(pair_name, step):
    """Name, a blank, six zero base-pair parameters, six step parameters."""
    fields = [0.0] * 6 + list(step)
    return pair_name + " " + "".join(fixed(v, 8, 2) for v in fields)


# Equilibrium step parameters (Shift, Slide, Rise, Tilt, Roll, Twist) of the
# ten step types that stand for all sixteen; the other six are the same steps
# read on the other strand.  The pyrimidine-purine steps CA, CG and TA get a
# positive Slide and more Roll than AA, AT and GC.
EQ_BASE = {
    "AA": (-0.03, -0.08, 3.27, -1.40, 0.70, 35.10),
    "AC": (-0.13, -0.50, 3.36, -0.10, 0.70, 33.20),
    "AG": (0.09, -0.25, 3.34, -1.70, 4.50, 33.60),
    "AT": (0.00, -0.55, 3.31, 0.00, 1.10, 33.90),
    "CA": (0.09, 0.10, 3.33, 0.50, 4.70, 35.90),
    "CC": (-0.05, -0.22, 3.42, -0.10, 3.60, 34.20),
    "CG": (0.00, 0.15, 3.39, 0.00, 5.40, 35.80),
    "GA": (0.06, -0.04, 3.36, -1.50, 1.90, 36.40),
    "GC": (0.00, -0.07, 3.40, 0.00, 0.30, 35.60),
    "TA": (0.00, 0.05, 3.34, 0.00, 3.30, 36.00),
}


def equilibrium():
    table = {}
    for step in STEPS:
        if step in EQ_BASE:
            table[step] = EQ_BASE[step]
        else:
            base = EQ_BASE[other_strand(step)]
            table[step] = tuple(s * v for s, v in zip(STRAND_SIGN, base))
    return table


def eq_lines():
    table = equilibrium()
    return par_header(16) + [par_record(PAIR_NAME[s[0]], table[s]) for s in STEPS]


# Deformed set: 147 base pairs, the dyad at base pair 74.  Roll and Tilt turn
# the bend direction once per PERIOD base pairs, so that the bends of all
# helical turns point to the same side; PERIOD is a little longer than the
# twist's own helical repeat (360/35.4 = 10.17 base pairs), which, with the
# Slide that runs in phase with Roll, winds the path left-handed.
NUC_COUNT = 147
DYAD = 74
PERIOD = 10.15
TWIST = 35.40
RISE = 3.20
ROLL_AMP = 7.60
TILT_AMP = 1.00
SLIDE_MEAN = -0.10
SLIDE_AMP = -0.62


def nucleosome_step(i):
    """Step parameters of the step that ends at base pair i (2 to 147)."""
    phase = 2.0 * math.pi * (i - 0.5 - DYAD) / PERIOD
    return (0.0,
            SLIDE_MEAN + SLIDE_AMP * math.cos(phase),
            RISE,
            TILT_AMP * math.sin(phase),
            ROLL_AMP * math.cos(phase),
            TWIST)


def phased_stretch(rng, length):
    """A/T runs every 10 base pairs, G/C runs half a period away, random rest."""
    out = []
    for k in range(length):
        p = k % 10
        if p < 4:
            out.append("AATT"[p] if (k // 10) % 2 else "AAAA"[p])
        elif 5 <= p < 8:
            out.append("GCC"[p - 5])
        else:
            out.append(BASES[rng.below(4)])
    return "".join(out)


def nuc_lines(names):
    lines = par_header(NUC_COUNT)
    lines.append(par_record(PAIR_NAME[names[0]], (0.0,) * 6))   # never used
    for i in range(2, NUC_COUNT + 1):
        lines.append(par_record(PAIR_NAME[names[i - 1]], nucleosome_step(i)))
    return lines


# ---------------------------------------------------------- force constants

PARAMS = ("Shift", "Slide", "Rise", "Tilt", "Roll", "Twist")

# Diagonal force constants per step type, per length unit squared for
# Shift, Slide and Rise and per degree squared for Tilt, Roll and Twist.
# Pyrimidine-purine steps are the softest, A/T and G/C steps the stiffest.
FC_DIAG = {
    "AA": (1.95, 2.60, 8.40, 0.052, 0.038, 0.062),
    "AC": (1.80, 2.35, 7.90, 0.048, 0.034, 0.056),
    "AG": (1.75, 2.20, 7.60, 0.046, 0.032, 0.052),
    "AT": (2.05, 2.75, 8.80, 0.055, 0.040, 0.066),
    "CA": (1.30, 1.45, 5.60, 0.034, 0.022, 0.036),
    "CC": (1.60, 2.00, 7.00, 0.044, 0.030, 0.048),
    "CG": (1.40, 1.60, 6.10, 0.038, 0.025, 0.040),
    "GA": (1.70, 2.10, 7.30, 0.045, 0.031, 0.050),
    "GC": (1.90, 2.50, 8.20, 0.050, 0.036, 0.058),
    "TA": (1.20, 1.30, 5.20, 0.031, 0.020, 0.033),
}

# Couplings as correlation coefficients r: element (k, m) = r * sqrt(Fkk Fmm).
# Those that pair one of Shift, Tilt with one of the others change sign on the
# other strand and vanish for the self-complementary steps.
FC_COUPLING_ALL = {
    (0, 3): 0.20,       # Shift-Tilt
    (1, 2): -0.15,      # Slide-Rise
    (1, 4): -0.10,      # Slide-Roll
    (1, 5): 0.25,       # Slide-Twist
    (2, 4): -0.12,      # Rise-Roll
    (2, 5): 0.10,       # Rise-Twist
    (4, 5): 0.30,       # Roll-Twist
}
FC_COUPLING_STRAND = {   # Shift-Slide, Tilt-Roll, Tilt-Twist
    "AA": {(0, 1): 0.06, (3, 4): 0.08, (3, 5): -0.05},
    "AC": {(0, 1): 0.05, (3, 4): -0.06, (3, 5): 0.04},
    "AG": {(0, 1): -0.05, (3, 4): 0.07, (3, 5): 0.05},
    "CA": {(0, 1): 0.08, (3, 4): 0.10, (3, 5): -0.06},
    "CC": {(0, 1): 0.04, (3, 4): 0.05, (3, 5): 0.03},
    "GA": {(0, 1): -0.06, (3, 4): -0.07, (3, 5): 0.04},
}


def fc_matrix(step):
    base = step if step in FC_DIAG else other_strand(step)
    sign = (1,) * 6 if base == step else STRAND_SIGN
    k = FC_DIAG[base]
    couplings = dict(FC_COUPLING_ALL)
    couplings.update(FC_COUPLING_STRAND.get(base, {}))
    m = [[0.0] * 6 for _ in range(6)]
    for j in range(6):
        m[j][j] = k[j]
    for (a, b), r in couplings.items():
        v = sign[a] * sign[b] * r * math.sqrt(k[a] * k[b])
        m[a][b] = v
        m[b][a] = v
    return m


def fc_lines():
    lines = [
        "# Force constants of the 16 step types, one block of six rows each.",
        "# Rows and columns: Shift, Slide, Rise, Tilt, Roll, Twist.",
        "# Lengths in the unit of Rise, angles in degrees.",
    ]
    for step in STEPS:
        lines.append("# %s" % step)
        m = fc_matrix(step)
        name = step[0] + "-" + step[1]
        for row in m:
            lines.append(name + "".join(fixed(v, 12, 4) for v in row))
    lines.append("# end")
    return lines


# ------------------------------------------------------------------ sequence

SEQ_LENGTH = 3000
SEED = 20260101


def sequence(rng, nuc_names):
    seq = [BASES[rng.below(4)] for _ in range(SEQ_LENGTH)]

    def put(start, text):                       # start counts from 1
        seq[start - 1:start - 1 + len(text)] = list(text)

    def random_bases(n):
        return "".join(BASES[rng.below(4)] for _ in range(n))

    put(601, nuc_names)                          # the deformed set's own names
    # AA once in every 10 base pairs, TT five base pairs on
    put(1501, "".join("AA" + random_bases(3) + "TT" + random_bases(3)
                      for _ in range(18)))
    put(2301, "A" * 40)                          # a long poly(A) run
    put(2601, phased_stretch(rng, 160))
    return "".join(seq)


# -------------------------------------------------------------- shape check

def chain(steps):
    """Origins of the base-pair frames, each step applied to the frame before."""
    xyz = [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]    # rows: axes
    r = [0.0, 0.0, 0.0]
    d = math.pi / 180.0
    origins = []
    for shift, slide, rise, tilt, roll, twist in steps:
        tilt, roll, twist = d * tilt, d * roll, d * twist
        rt = math.sqrt(roll * roll + tilt * tilt)
        h = 0.5 * twist
        c, s = math.cos(h), math.sin(h)
        cw, sw = math.cos(twist), math.sin(twist)
        if rt == 0.0:
            tm = [[xyz[0][i] * c + xyz[1][i] * s,
                   -(xyz[0][i] * s) + xyz[1][i] * c,
                   xyz[2][i]] for i in range(3)]
            xyz = [[cw * xyz[0][j] + sw * xyz[1][j] for j in range(3)],
                   [-(sw * xyz[0][j]) + cw * xyz[1][j] for j in range(3)],
                   xyz[2][:]]
        else:
            cg2, sg2 = math.cos(0.5 * rt), math.sin(0.5 * rt)
            cg, sg = math.cos(rt), math.sin(rt)
            a, b = tilt / rt, roll / rt
            gp, gm = cg + 1.0, cg - 1.0
            a2 = a * a - b * b
            ab = (a * b) * gm
            hs = (0.5 * sw) * gp
            u = b * c + a * s
            v = b * s - a * c
            p = b * (cg2 - 1.0)
            q = a * (cg2 - 1.0)
            mt = [[0.5 * (cw * gp - a2 * gm), hs - ab, sg * (a * s - b * c)],
                  [-hs - ab, 0.5 * (cw * gp + a2 * gm), sg * (b * s + a * c)],
                  [sg * u, sg * v, cg]]
            mm = [[c + p * u, -s - q * u, sg2 * u],
                  [s + p * v, c - q * v, sg2 * v],
                  [-(sg2 * b), sg2 * a, cg2]]
            tm = [[sum(xyz[k][i] * mm[k][j] for k in range(3)) for j in range(3)]
                  for i in range(3)]
            xyz = [[sum(mt[i][k] * xyz[k][j] for k in range(3)) for j in range(3)]
                   for i in range(3)]
        r = [r[i] + tm[i][0] * shift + tm[i][1] * slide + tm[i][2] * rise
             for i in range(3)]
        origins.append(r)
    return origins


def sub(a, b):
    return [x - y for x, y in zip(a, b)]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
            a[0] * b[1] - a[1] * b[0]]


def unit(a):
    n = math.sqrt(dot(a, a))
    return [x / n for x in a]


def smallest_eigenvector(m):
    """Jacobi rotations on a symmetric 3 x 3 matrix."""
    a = [row[:] for row in m]
    v = [[1.0 if i == j else 0.0 for j in range(3)] for i in range(3)]
    for _ in range(60):
        if max(abs(a[0][1]), abs(a[0][2]), abs(a[1][2])) < 1e-15:
            break
        for p, q in ((0, 1), (0, 2), (1, 2)):
            th = 0.5 * math.atan2(2.0 * a[p][q], a[q][q] - a[p][p])
            c, s = math.cos(th), math.sin(th)
            for k in range(3):
                a[k][p], a[k][q] = c * a[k][p] - s * a[k][q], s * a[k][p] + c * a[k][q]
            for k in range(3):
                a[p][k], a[q][k] = c * a[p][k] - s * a[q][k], s * a[p][k] + c * a[q][k]
            for k in range(3):
                v[k][p], v[k][q] = c * v[k][p] - s * v[k][q], s * v[k][p] + c * v[k][q]
    i = min(range(3), key=lambda k: a[k][k])
    return [v[k][i] for k in range(3)]


def solve3(m, rhs):
    a = [m[i][:] + [rhs[i]] for i in range(3)]
    for col in range(3):
        piv = max(range(col, 3), key=lambda r: abs(a[r][col]))
        a[col], a[piv] = a[piv], a[col]
        for r in range(3):
            if r != col:
                f = a[r][col] / a[col][col]
                for k in range(col, 4):
                    a[r][k] -= f * a[col][k]
    return [a[i][3] / a[i][i] for i in range(3)]


def superhelix(points, window=10):
    """Turns, radius, pitch and handedness of a wound path of points.

    The points are first averaged over one helical repeat, which leaves the
    path of the double helix's axis.  Its tangents lie on a cone around the
    superhelix axis, so the axis is the direction in which they vary least.
    A circle fitted to the path seen down the axis gives the centre; the
    azimuth of each point around it (right-handed about the axis) and its
    height along the axis give turns and pitch.  A helix whose height falls
    as the azimuth grows is left-handed.
    """
    n = len(points)
    smooth = [[sum(points[j][k] for j in range(i, i + window)) / window
               for k in range(3)] for i in range(n - window + 1)]
    tangents = [unit(sub(smooth[i + 1], smooth[i])) for i in range(len(smooth) - 1)]
    mean = [sum(t[k] for t in tangents) / len(tangents) for k in range(3)]
    cov = [[sum((t[a] - mean[a]) * (t[b] - mean[b]) for t in tangents)
            for b in range(3)] for a in range(3)]
    axis = unit(smallest_eigenvector(cov))
    e1 = unit(cross(axis, [1.0, 0.0, 0.0] if abs(axis[0]) < 0.9 else [0.0, 1.0, 0.0]))
    e2 = cross(axis, e1)                         # e1, e2, axis right-handed

    # circle x^2 + y^2 + D x + E y + F = 0 through the smoothed path
    m = [[0.0] * 3 for _ in range(3)]
    rhs = [0.0] * 3
    for p in smooth:
        row = [dot(p, e1), dot(p, e2), 1.0]
        t = -(row[0] ** 2 + row[1] ** 2)
        for i in range(3):
            rhs[i] += row[i] * t
            for j in range(3):
                m[i][j] += row[i] * row[j]
    dd, ee, _ = solve3(m, rhs)
    cx, cy = -dd / 2.0, -ee / 2.0

    def cylindrical(pts):
        out, prev, total = [], None, 0.0
        for p in pts:
            x, y = dot(p, e1) - cx, dot(p, e2) - cy
            phi = math.atan2(y, x)
            if prev is not None:
                step = (phi - prev + math.pi) % (2.0 * math.pi) - math.pi
                total += step
            prev = phi
            out.append((math.hypot(x, y), total, dot(p, axis)))
        return out

    raw = cylindrical(points)
    axial = cylindrical(smooth)
    turns = abs(raw[-1][1] - raw[0][1]) / (2.0 * math.pi)
    radius = sum(r for r, _, _ in raw) / len(raw)
    mphi = sum(f for _, f, _ in axial) / len(axial)
    mz = sum(z for _, _, z in axial) / len(axial)
    slope = (sum((f - mphi) * (z - mz) for _, f, z in axial)
             / sum((f - mphi) ** 2 for _, f, _ in axial))
    pitch = 2.0 * math.pi * slope
    return {
        "turns": turns,
        "radius": radius,
        "radius_min": min(r for r, _, _ in raw),
        "radius_max": max(r for r, _, _ in raw),
        "pitch": abs(pitch),
        "hand": "left" if pitch < 0.0 else "right",
        "end_to_end": math.sqrt(dot(sub(points[-1], points[0]), sub(points[-1], points[0]))),
    }


def read_par_steps(lines):
    count = int(lines[0][0:4])
    return [tuple(float(rec[52 + 8 * k:60 + 8 * k]) for k in range(6))
            for rec in lines[3:3 + count]]


def cholesky_ok(m):
    n = len(m)
    low = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1):
            s = m[i][j] - sum(low[i][k] * low[j][k] for k in range(j))
            if i == j:
                if s <= 0.0:
                    return False
                low[i][i] = math.sqrt(s)
            else:
                low[i][j] = s / low[j][j]
    return True


def check_fc(lines):
    rows = [ln for ln in lines if not ln.startswith("#")]
    for b, step in enumerate(STEPS):
        block = rows[6 * b:6 * b + 6]
        names = {ln[0] + ln[2] for ln in block}
        m = [[float(ln[3 + 12 * k:15 + 12 * k]) for k in range(6)] for ln in block]
        sym = all(m[i][j] == m[j][i] for i in range(6) for j in range(6))
        if names != {step} or not sym or not cholesky_ok(m):
            sys.exit("force constants of %s: not a symmetric positive definite block" % step)


# ---------------------------------------------------------------------- main

def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write("".join(line + "\n" for line in lines).encode("ascii"))


def main():
    rng = SplitMix64(SEED)
    nuc_names = phased_stretch(rng, NUC_COUNT)

    eq = eq_lines()
    nuc = nuc_lines(nuc_names)
    fc = fc_lines()
    seq = sequence(rng, nuc_names)

    write("eq.par", eq)
    write("nuc147.par", nuc)
    write("fc.dat", fc)
    write("seq.txt", list(seq))

    check_fc(fc)
    shape = superhelix(chain(read_par_steps(nuc)))
    print("wrote eq.par, nuc147.par, fc.dat, seq.txt in %s" % HERE)
    print("force constants: 16 symmetric positive definite blocks")
    print("deformed set as written: %.2f %s-handed superhelical turns, "
          "radius %.1f (%.1f to %.1f), pitch %.1f, ends %.1f apart"
          % (shape["turns"], shape["hand"], shape["radius"], shape["radius_min"],
             shape["radius_max"], shape["pitch"], shape["end_to_end"]))


if __name__ == "__main__":
    main()
