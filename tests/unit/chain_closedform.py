#!/usr/bin/env python3
"""Expected frames of chain_test.cpp's hand-worked chains, from the closed form
of the step rotation at 60 significant digits (mpmath), not from the program.

The step turns the frame O (columns: the axes) into O Rz(tw/2 - phase)
Ry(RT) Rz(tw/2 + phase); the origin moves by O Rz(tw/2 - phase) Ry(RT/2)
Rz(phase) (Shift, Slide, Rise). With Tilt = Roll = 0 this is O Rz(tw) and a
move along O Rz(tw/2). Prints, for each record, the origin and the tips of
the x, y and z axes as binary128 literals (36 digits).

Usage: python3 tests/unit/chain_closedform.py
"""
from mpmath import mp, mpf, matrix, cos, sin, sqrt, atan2, pi, nstr

mp.dps = 60


def rz(t):
    return matrix([[cos(t), -sin(t), 0], [sin(t), cos(t), 0], [0, 0, 1]])


def ry(t):
    return matrix([[cos(t), 0, sin(t)], [0, 1, 0], [-sin(t), 0, cos(t)]])


def chain(records):
    O = matrix([[1, 0, 0], [0, 1, 0], [0, 0, 1]])
    R = matrix([0, 0, 0])
    frames = []
    for shift, slide, rise, tilt, roll, twist in records:
        d = pi / 180
        tl, rl, tw = mpf(tilt) * d, mpf(roll) * d, mpf(twist) * d
        RT = sqrt(tl * tl + rl * rl)
        if RT == 0:
            T, MM = rz(tw), rz(tw / 2)
        else:
            ph = atan2(tl, rl)
            T = rz(tw / 2 - ph) * ry(RT) * rz(tw / 2 + ph)
            MM = rz(tw / 2 - ph) * ry(RT / 2) * rz(ph)
        R = R + O * MM * matrix([mpf(shift), mpf(slide), mpf(rise)])
        O = O * T
        frames.append([[R[k] for k in range(3)]] + [[R[k] + O[k, i] for k in range(3)] for i in range(3)])
    return frames


CHAINS = {
    "pure twists, a general step between them": [
        ("1.5", "-2.25", "3.38", "0", "0", "36"),
        ("-0.75", "1.2", "3.1", "0", "0", "-28.5"),
        ("0.5", "-1", "3.3", "4", "6", "32"),
        ("2.5", "0.6", "3.3", "0", "0", "-197.25"),
    ],
}

for name, records in CHAINS.items():
    print("//", name)
    for frame in chain(records):
        print("{" + ", ".join("{" + ", ".join(nstr(v, 36, min_fixed=-99, max_fixed=99) + "Q" for v in point) + "}"
                              for point in frame) + "},")
