#!/usr/bin/python3
"""Times OpenCV's MergeDebevec on exposure files one stop apart (true times
1, 2, 4, ...) with a gamma-2.2 response, as the HDR assembly bench compares.

usage: debevec_time.py EXPOSURE0 [EXPOSURE1 ...]
prints: "read <seconds> merge <seconds>"
"""
import sys
import time

import cv2
import numpy as np

files = sys.argv[1:]
start = time.perf_counter()
images = [cv2.imread(f, cv2.IMREAD_COLOR) for f in files]
read = time.perf_counter() - start
times = np.array([2.0 ** k for k in range(len(files))], dtype=np.float32)
response = np.power(np.maximum(np.arange(256), 0.5) / 255.0, 2.2).astype(np.float32)
response = np.repeat(response.reshape(256, 1, 1), 3, axis=2)
merge = cv2.createMergeDebevec()
start = time.perf_counter()
result = merge.process(images, times, response)
merged = time.perf_counter() - start
print("read %.6f merge %.6f" % (read, merged))
