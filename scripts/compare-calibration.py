#!/usr/bin/python3
"""Sets the camera calibration's recovered curve beside OpenCV's Debevec
calibration of the same bracket.

Usage: scripts/compare-calibration.py [FOLDER]

FOLDER (default build/calibration-bracket) is what the solver's accuracy test
(ResponseCurveSolverTest.RecoversANoisySrgbResponse) leaves behind: the
exposures as PPM files with their scales in bracket.txt, and the curve.m it
recovered after 100 sweeps. Prints, per channel, the rms |log2 error| over
bytes 8 to 247 of both curves against the true sRGB response, each normalised
to 1 at byte 128. Needs Debian's python3-opencv and python3-numpy.
"""
import math
import os
import sys

import cv2
import numpy as np


def srgb_linear(byte_fraction):
    return np.where(byte_fraction <= 0.04045, byte_fraction / 12.92,
                    ((byte_fraction + 0.055) / 1.055) ** 2.4)


def rms_log2_error(curve, truth):
    bytes_ = slice(8, 248)
    error = np.log2(curve[bytes_] / curve[128]) - np.log2(truth[bytes_] / truth[128])
    return math.sqrt(float(np.mean(error ** 2)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join('build', 'calibration-bracket')
    with open(os.path.join(folder, 'bracket.txt')) as f:
        lines = f.read().split('\n')
    if lines[0].split() != ['response', 'srgb']:
        sys.exit('unknown response: ' + lines[0])
    names, scales = [], []
    for line in lines[1:]:
        if line:
            name, scale = line.split()
            names.append(name)
            scales.append(float(scale))
    images = [cv2.imread(os.path.join(folder, n), cv2.IMREAD_COLOR) for n in names]
    truth = srgb_linear(np.arange(256) / 255.0)

    with open(os.path.join(folder, 'curve.m')) as f:
        rows = f.read().split('\n')[1:257]
    ours = np.exp(np.array([[float(v) for v in r.split()] for r in rows]))  # red, green, blue

    times = np.array(scales, dtype=np.float32)
    results = [('this solver, 100 sweeps', [ours[:, c] for c in range(3)])]
    for samples in (70, 300):
        response = cv2.createCalibrateDebevec(samples=samples).process(images, times)
        bgr = response.reshape(256, 3)
        results.append(('cv2.createCalibrateDebevec(samples=%d)' % samples,
                        [bgr[:, 2], bgr[:, 1], bgr[:, 0]]))

    print('%d exposures of %d x %d, scales %s' % (len(images), images[0].shape[1],
                                                  images[0].shape[0], scales))
    print('%-40s red     green   blue' % 'rms |log2 error| over bytes 8-247:')
    for label, curves in results:
        print('%-40s %.4f  %.4f  %.4f' % ((label,) + tuple(rms_log2_error(c, truth) for c in curves)))


if __name__ == '__main__':
    main()
