#!/usr/bin/python3
"""Makes the browser build's fallback face: a subset of Noto Sans CJK (Debian's fonts-noto-cjk,
its Korean face) with what players write most beyond the bundled DejaVu faces: CJK punctuation,
kana, Hangul compatibility jamo, the 2350 Hangul syllables of KS X 1001, the Han characters of
GB 2312 level 1 and JIS X 0208 level 1, and the full-width forms. About 8000 characters, 1.2 MB
gzipped, where the whole collection is 19 MB. Needs python3-fonttools (Debian's python3).

    scripts/web-fallback-font.py OUT.otf [SOURCE.ttc]
"""
import sys

from fontTools import subset

SOURCE = '/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc'
KOREAN_FACE = 1  # JP, KR, SC, TC, HK in the collection


def in_codec(char, codec, lead=lambda byte: True):
    try:
        encoded = char.encode(codec)
    except UnicodeEncodeError:
        return False
    return len(encoded) == 2 and lead(encoded[0])


def code_points():
    points = set()
    for low, high in ((0x3000, 0x30FF), (0x31F0, 0x31FF), (0x3130, 0x318F), (0xFF00, 0xFFEF)):
        points.update(range(low, high + 1))
    points.update(o for o in range(0xAC00, 0xD7A4) if in_codec(chr(o), 'euc_kr'))
    points.update(o for o in range(0x4E00, 0xA000)
                  if in_codec(chr(o), 'gb2312', lambda b: 0xB0 <= b <= 0xD7)
                  or in_codec(chr(o), 'euc_jp', lambda b: 0xB0 <= b <= 0xCF))
    return sorted(points)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else SOURCE
    options = subset.Options()
    options.font_number = KOREAN_FACE
    options.layout_features = []
    options.hinting = False
    options.name_IDs = ['*']
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points())
    subsetter.subset(font)
    subset.save_font(font, out, options)
    return 0


if __name__ == '__main__':
    sys.exit(main())
