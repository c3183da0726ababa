"""Reads an exported GIF back with Pillow and compares every frame with the source frames.

Usage: gif_frames_check.py GIF SOURCE_DIR -> prints one line per frame: index, mean absolute error.
SOURCE_DIR holds frame_<n>.rgb files of raw RGB at the GIF's size."""
import pathlib
import sys

from PIL import Image, ImageSequence


def main():
    gif = Image.open(sys.argv[1])
    source = pathlib.Path(sys.argv[2])
    width, height = gif.size
    for index, frame in enumerate(ImageSequence.Iterator(gif)):
        shown = frame.convert("RGB").tobytes()
        expected = (source / f"frame_{index}.rgb").read_bytes()
        error = sum(abs(a - b) for a, b in zip(shown, expected)) / len(expected)
        print(index, f"{error:.3f}")


main()
