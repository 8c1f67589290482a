#!/usr/bin/python3
"""Scores an assembled HDR picture against the scene it was photographed from,
next to OpenCV's MergeDebevec run on the same exposure files with the true
exposure times.

usage: assembly_oracle.py SCENE.f32 WIDTH HEIGHT RESULT.hdr TIME0 EXPOSURE0 [TIME1 EXPOSURE1 ...]

SCENE.f32 holds the scene's linear light as float32 red, green, blue, top row
first. MergeDebevec is given the gamma-2.2 response the assembly used. Prints
one line per method: "<name> median <m> p95 <p> max <x>" of |log2(result / scene)|
over every channel of every pixel.
"""
import sys

import cv2
import numpy as np


def errors(result_rgb, scene):
    tiny = 1e-12
    return np.abs(np.log2(np.maximum(result_rgb, tiny) / np.maximum(scene, tiny))).ravel()


def line(name, e):
    return "%s median %.6f p95 %.6f max %.6f" % (name, np.median(e), np.percentile(e, 95), e.max())


def main():
    scene_path, width, height, result_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    pairs = sys.argv[5:]
    times = np.array([float(t) for t in pairs[0::2]], dtype=np.float32)
    files = pairs[1::2]
    scene = np.fromfile(scene_path, dtype=np.float32).reshape(height, width, 3)

    ours = cv2.imread(result_path, cv2.IMREAD_ANYDEPTH | cv2.IMREAD_COLOR)
    if ours is None:
        sys.exit("cannot read " + result_path)
    print(line("lumivex", errors(ours[:, :, ::-1].astype(np.float64), scene)))

    images = [cv2.imread(f, cv2.IMREAD_COLOR) for f in files]
    # Byte 0 has weight 0 in MergeDebevec but its log must stay finite.
    response = np.power(np.maximum(np.arange(256), 0.5) / 255.0, 2.2).astype(np.float32)
    response = np.repeat(response.reshape(256, 1, 1), 3, axis=2)
    debevec = cv2.createMergeDebevec().process(images, times, response)
    print(line("debevec", errors(debevec[:, :, ::-1].astype(np.float64), scene)))


if __name__ == "__main__":
    main()
