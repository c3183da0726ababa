"""PSNR of every frame of a GIF against raw RGB source frames of its size.

Usage: psnr.py GIF FRAMES.rgb -> "mean X dB, worst Y dB over N frames"."""
import math
import sys

from PIL import Image, ImageSequence


def main():
    gif = Image.open(sys.argv[1])
    width, height = gif.size
    size = width * height * 3
    values = []
    with open(sys.argv[2], "rb") as source:
        for frame in ImageSequence.Iterator(gif):
            expected = source.read(size)
            if len(expected) < size:
                break
            shown = frame.convert("RGB").tobytes()
            error = sum((a - b) * (a - b) for a, b in zip(shown[::7], expected[::7])) / len(shown[::7])
            values.append(99.0 if error == 0 else 10 * math.log10(255 * 255 / error))
    print(f"mean {sum(values) / len(values):.2f} dB, worst {min(values):.2f} dB over {len(values)} frames")


main()
