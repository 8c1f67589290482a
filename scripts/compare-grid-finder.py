#!/usr/bin/python3
"""Compares the checkerboard grid finder with OpenCV's findChessboardCorners +
cornerSubPix on rendered boards (plain, with Gaussian noise, after a perspective
warp) and prints each one's corner-error distribution against the true corners.

usage: scripts/compare-grid-finder.py BUILD_DIR
Coordinates are ours: pixel (i, j) covers (i, j) to (i + 1, j + 1); OpenCV's
corners (pixel centres at integers) are shifted by half a pixel to match."""
import os
import subprocess
import sys
import tempfile

import cv2
import numpy as np


def sign_integral(a, b, lo, side, n):
    """Integral over [a, b] of +1 on even squares, -1 on odd ones, and length inside."""
    hi = lo + n * side
    a, b = max(a, lo), min(b, hi)
    if b <= a:
        return 0.0, 0.0
    total, k = 0.0, max(0, int(np.floor((a - lo) / side)))
    while k < n:
        f, t = max(a, lo + k * side), min(b, lo + (k + 1) * side)
        if f >= b:
            break
        if t > f:
            total += (1 if k % 2 == 0 else -1) * (t - f)
        k += 1
    return total, b - a


def render_exact(w, h, left, top, side, cols, rows, bg):
    """Each pixel the exact mean of an axis-aligned board over its square."""
    sx = [sign_integral(i, i + 1, left, side, cols) for i in range(w)]
    sy = [sign_integral(j, j + 1, top, side, rows) for j in range(h)]
    img = np.empty((h, w), np.float64)
    for j in range(h):
        for i in range(w):
            area = sx[i][1] * sy[j][1]
            img[j, i] = 0.5 * area + 0.5 * sx[i][0] * sy[j][0] + (1 - area) * bg
    return img


def render_warped(w, h, H, side, cols, rows, bg, ss=8):
    """Board in its own plane (corner (k, l) at (k side, l side)) seen through H."""
    Hi = np.linalg.inv(H)
    off = (np.arange(ss) + 0.5) / ss
    ys, xs = np.mgrid[0:h, 0:w]
    acc = np.zeros((h, w))
    for oy in off:
        for ox in off:
            p = Hi @ np.stack([(xs + ox).ravel(), (ys + oy).ravel(), np.ones(w * h)])
            X, Y = p[0] / p[2], p[1] / p[2]
            k, l = np.floor(X / side), np.floor(Y / side)
            inside = (k >= 0) & (k < cols) & (l >= 0) & (l < rows)
            v = np.where(inside, ((k + l) % 2 == 0).astype(float), bg)
            acc += v.reshape(h, w)
    return acc / (ss * ss)


def write_pfm(path, img):
    h, w = img.shape
    with open(path, "wb") as f:
        f.write(b"PF\n%d %d\n-1.0\n" % (w, h))
        rgb = np.repeat(img[::-1, :, None].astype("<f4"), 3, axis=2)
        f.write(rgb.tobytes())


def errors_against(found, truth):
    if len(found) == 0:
        return np.array([])
    d = np.linalg.norm(found[:, None, :] - truth[None, :, :], axis=2)
    return d.min(axis=1)


def describe(name, errs, expected):
    if errs.size == 0:
        return "%-10s found 0 of %d" % (name, expected)
    return "%-10s found %3d of %d inner  median %.4f  95%% %.4f  max %.4f px" % (
        name, errs.size, expected, np.median(errs), np.percentile(errs, 95), errs.max())


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    tool = os.path.join(build, "tools", "lumivex_find_grid")
    rng = np.random.default_rng(7)
    cases = []
    for side, cols, rows, w, h, left, top in [(20, 8, 6, 230, 190, 30.3, 40.7), (5, 12, 10, 100, 80, 20.4, 15.6)]:
        base = render_exact(w, h, left, top, side, cols, rows, 1.0)
        truth = np.array([[left + k * side, top + l * side] for l in range(1, rows) for k in range(1, cols)])
        seed = [(3, 2), (3, 3), (4, 3), (4, 2)]
        seeds = [(left + k * side, top + l * side) for k, l in seed]
        cases.append(("%dpx" % side, base, truth, seeds, cols, rows))
        cases.append(("%dpx+noise" % side, base + rng.normal(0, 0.02, base.shape), truth, seeds, cols, rows))
    # A perspective view of the 20-pixel board.
    side, cols, rows, w, h = 20, 8, 6, 260, 220
    src = np.float32([[0, 0], [cols * side, 0], [cols * side, rows * side], [0, rows * side]])
    dst = np.float32([[40.2, 30.6], [215.3, 45.1], [230.8, 190.4], [25.7, 170.9]])
    H = cv2.getPerspectiveTransform(src, dst).astype(np.float64)
    warped = render_warped(w, h, H, side, cols, rows, 1.0)

    def through(k, l):
        p = H @ np.array([k * side, l * side, 1.0])
        return p[:2] / p[2]

    truth = np.array([through(k, l) for l in range(1, rows) for k in range(1, cols)])
    seeds = [tuple(through(k, l)) for k, l in [(3, 2), (3, 3), (4, 3), (4, 2)]]
    cases.append(("warp", warped, truth, seeds, cols, rows))
    cases.append(("warp+noise", warped + rng.normal(0, 0.02, warped.shape), truth, seeds, cols, rows))

    side_of = {name: (5 if name.startswith("5px") else 20) for name, *_ in cases}
    with tempfile.TemporaryDirectory() as tmp:
        for name, img, truth, seeds, cols, rows in cases:
            path = os.path.join(tmp, name + ".pfm")
            write_pfm(path, img)
            args = [tool, path] + ["%.6f" % v for s in seeds for v in s]
            out = subprocess.run(args, capture_output=True, text=True)
            ours = np.array([[float(t) for t in line.split()[1:]] for line in out.stdout.splitlines()])
            if out.returncode != 0:
                print("  ours: " + out.stderr.strip())
            # The board's rim corners are left out: OpenCV reports inner corners only.
            ours_err = errors_against(ours.reshape(-1, 2), truth)
            ours_err = ours_err[ours_err < side_of[name] / 2]
            img8 = np.clip(img * 255 + 0.5, 0, 255).astype(np.uint8)
            ok, corners = cv2.findChessboardCorners(img8, (cols - 1, rows - 1))
            if ok:
                corners = cv2.cornerSubPix(img8, corners, (2, 2) if side_of[name] < 10 else (5, 5), (-1, -1),
                                           (cv2.TERM_CRITERIA_EPS + cv2.TERM_CRITERIA_MAX_ITER, 50, 1e-4))
                cv_err = errors_against(corners.reshape(-1, 2) + 0.5, truth)
            else:
                cv_err = np.array([])
            print(name)
            print("  " + describe("ours", ours_err, len(truth)))
            print("  " + describe("OpenCV", cv_err, len(truth)))


if __name__ == "__main__":
    main()
