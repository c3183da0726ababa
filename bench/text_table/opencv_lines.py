#!/usr/bin/python3
"""OpenCV's morphological line extraction on one image, in ms per megapixel (median of runs):
gray, adaptive threshold, then opening with long horizontal and vertical kernels."""
import sys
import time

import cv2


def extract(image):
    gray = cv2.cvtColor(image, cv2.COLOR_BGR2GRAY)
    binary = cv2.adaptiveThreshold(~gray, 255, cv2.ADAPTIVE_THRESH_MEAN_C, cv2.THRESH_BINARY, 15, -2)
    horizontal = cv2.morphologyEx(binary, cv2.MORPH_OPEN, cv2.getStructuringElement(cv2.MORPH_RECT, (40, 1)))
    vertical = cv2.morphologyEx(binary, cv2.MORPH_OPEN, cv2.getStructuringElement(cv2.MORPH_RECT, (1, 13)))
    return horizontal, vertical


def main():
    image = cv2.imread(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    runs = []
    for _ in range(repeats):
        start = time.perf_counter()
        extract(image)
        runs.append((time.perf_counter() - start) * 1000)
    runs.sort()
    mp = image.shape[0] * image.shape[1] / 1e6
    print(f"opencv_morphology_ms_per_mp\t{runs[len(runs) // 2] / mp:.2f}")


if __name__ == "__main__":
    main()
