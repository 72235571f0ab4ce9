"""Renders the board's logo for the power-on screen: SVG -> PNG (rsvg-convert) -> a bottom-up 24-bit BMP with
the 40-byte header, flattened on black (the screen draws it without transparency)."""
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image


def main(svg, bmp, rsvg):
    with tempfile.TemporaryDirectory() as tmp:
        png = Path(tmp) / "logo.png"
        subprocess.run([rsvg, "--format=png", f"--output={png}", svg], check=True)
        picture = Image.open(png).convert("RGBA")
        flat = Image.new("RGB", picture.size, (0, 0, 0))
        flat.paste(picture, mask=picture.split()[3])
        flat.save(bmp, format="BMP")


if __name__ == "__main__":
    main(*sys.argv[1:4])
