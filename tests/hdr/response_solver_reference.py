#!/usr/bin/python3
"""A second, deliberately plain implementation of the camera response solver,
for the solver's tests: the pair histograms built pixel by pixel and photograph
by photograph, the sweeps written entry by entry in single precision.

Usage: response_solver_reference.py FOLDER TICKS SLIDER LOW HIGH OUT

FOLDER holds bracket.txt (lines "NAME SCALE", darkest first) and the binary PPM
photographs it names. Runs TICKS ticks of five sweeps with cut-offs LOW and
HIGH, smoothing at slider position SLIDER (0: off), and writes OUT: 256 lines
with the values of byte components 0, 1 and 2 (blue, green, red).
"""
import sys

import numpy as np

f32 = np.float32
LEVELS = 256


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P6' and int(fields[3]) == 255
    width, height = int(fields[1]), int(fields[2])
    rgb = np.frombuffer(data[pos + 1:pos + 1 + 3 * width * height], np.uint8)
    return rgb.reshape(height * width, 3)[:, ::-1]  # components 0, 1, 2: blue, green, red


def build(photos, scales, p):
    n = len(photos)
    psum = np.zeros((LEVELS, LEVELS)); pcount = np.zeros((LEVELS, LEVELS))
    nsum = np.zeros((LEVELS, LEVELS)); ncount = np.zeros((LEVELS, LEVELS))
    for i in range(n):
        d = photos[i][:, p].astype(np.int64)
        if i >= 1:
            m = photos[i - 1][:, p].astype(np.int64)
            keep = d < 254
            np.add.at(pcount, (d[keep], m[keep]), 1)
            np.add.at(psum, (d[keep], m[keep]), float(f32(scales[i - 1]) / f32(scales[i])))
        if i <= n - 2:
            m = photos[i + 1][:, p].astype(np.int64)
            keep = d > 1
            np.add.at(ncount, (d[keep], m[keep]), 1)
            np.add.at(nsum, (d[keep], m[keep]), float(f32(scales[i + 1]) / f32(scales[i])))
    weights = np.zeros(LEVELS, np.float32)
    values = np.arange(LEVELS)
    for d in range(LEVELS):
        total = pcount[d].sum()
        var = 0.0
        if total > 0:
            mean = f32((values * pcount[d]).sum() / total)
            var = ((values - float(mean)) ** 2 * pcount[d]).sum() / total
        weights[d] = f32(10 / var ** 2) if var > 0 else 0
    for d in range(1, LEVELS - 1):
        if weights[d - 1] == 0 and weights[d + 1] == 0:
            weights[d] = 0
    for d in range(LEVELS):
        psum[d, d:] = 0; pcount[d, d:] = 0
        nsum[d, :d + 1] = 0; ncount[d, :d + 1] = 0
    return [t.astype(np.float32) for t in (psum, pcount, nsum, ncount)], weights


def value(s, w, i):
    return s[i] / w[i] if w[i] > 0 else f32(0)


def fill_gaps(s, w):
    k = 0
    while k < LEVELS:
        if w[k] > 0:
            k += 1
            continue
        j = k + 1
        while j < LEVELS and not w[j] > 0:
            j += 1
        prev = k - 1
        if prev < 0:
            vprev = vnext = f32(0)
        else:
            vprev = value(s, w, prev)
            vnext = vprev if j >= 255 else value(s, w, j)
        j = min(j, 255)
        for idx in range(prev + 1, j + 1):
            s[idx] = vprev + (vnext - vprev) * f32(idx - prev) / f32(j - prev)
            w[idx] = 1
        k = j


def smooth(s, taps, sigma, first, last):
    if not sigma > 0 or first >= last:
        return
    c = (taps - 1) // 2
    kernel = [f32(np.exp(f32(-f32((t - c) * (t - c)) / f32(2 * sigma * sigma))) /
                  np.sqrt(f32(2 * f32(3.14159265) * sigma * sigma))) for t in range(taps)]
    for k in range(first, last):
        acc, ks = f32(0), f32(0)
        for t in range(taps):
            idx = k - c + t
            if idx < first:
                sample = f32(2) * s[first] - s[min(255, 2 * first - idx)]
            elif idx >= last:
                sample = f32(2) * s[last] - s[max(0, 2 * last - idx)]
            else:
                sample = s[idx]
            acc = f32(acc + sample * kernel[t])
            ks = f32(ks + kernel[t])
        if ks > 0:
            s[k] = acc / ks


def sweep(curve, tables, w, sigma):
    csum, cweight = curve
    psum, pcount, nsum, ncount = tables
    dsum = np.zeros(LEVELS, np.float32); dweight = np.zeros(LEVELS, np.float32)
    for k in range(LEVELS):
        if not cweight[k] > 0 or csum[k] >= f32(3.4028235e38):
            continue
        e = csum[k] / cweight[k]
        f = e * w[k]
        # Element by element, in single precision: for each m < k, then each m > k.
        dweight[:k] += f * pcount[k, :k]
        dsum[:k] += f * psum[k, :k] * e
        g = e * w[k + 1:]
        dweight[k + 1:] += g * ncount[k, k + 1:]
        dsum[k + 1:] += g * nsum[k, k + 1:] * e
    filled = np.nonzero(dweight > 0)[0]
    first, last = (filled[0], filled[-1]) if len(filled) else (LEVELS, -1)
    fill_gaps(dsum, dweight)
    b = value(dsum, dweight, 128)
    with np.errstate(all='ignore'):
        for k in range(LEVELS):
            if dweight[k] > 0:
                dsum[k] = dsum[k] / ((b / f32(1)) * dweight[k])
                dweight[k] = 1
    for k in range(LEVELS):
        if dsum[k] > 1000000:
            dsum[k] = 1000000
        elif dsum[k] < -1 or np.isnan(dsum[k]):
            dsum[k] = -1
    if sigma > 0:
        taps = 2 * int(sigma + 1) + 1
        smooth(dsum, taps, sigma, int(first), int(last))
    keep = f32(1) - f32(0.85)
    for k in range(LEVELS):
        csum[k] = f32(0.85) * dsum[k] + keep * csum[k]


def main():
    folder, ticks, slider, low, high, out = sys.argv[1:7]
    ticks, slider, low, high = int(ticks), int(slider), int(low), int(high)
    names, scales = [], []
    with open(folder + '/bracket.txt') as f:
        for line in f:
            if line.strip():
                name, scale = line.split()
                names.append(name)
                scales.append(float(scale))
    photos = [read_ppm(folder + '/' + n) for n in names]
    histograms = [build(photos, scales, p) for p in range(3)]
    start = (np.arange(LEVELS) * f32(1 / 255)).astype(np.float32)
    start = start / start[128]
    curves = [(start.copy(), np.ones(LEVELS, np.float32)) for _ in range(3)]
    sigma = f32(slider * f32(0.25))
    for _ in range(ticks * 5):
        for p in range(3):
            tables, weights = histograms[p]
            w = np.where((np.arange(LEVELS) >= low) & (np.arange(LEVELS) <= high), weights, 0)
            sweep(curves[p], tables, w.astype(np.float32), sigma)
    with open(out, 'w') as f:
        for i in range(LEVELS):
            f.write(' '.join('%.9g' % value(*curves[p], i) for p in range(3)) + '\n')


if __name__ == '__main__':
    main()
