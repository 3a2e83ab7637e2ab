#!/usr/bin/env python3
"""The manual's picture of the envelope follower: a file's peaks and the follower's level
over time, as SVG.

    scripts/plot-follower.py OUT.svg LABEL=LEVELS.tsv [LABEL=LEVELS.tsv ...]

Each LEVELS.tsv is what build/vozarezoza-follower-levels prints for the same file (seconds,
peak, level, on the follower's scale: 0 at -60 dBFS, 1 at 0 dBFS). The first file's peaks are
drawn as a grey area, every file's level as a line of its own colour, named by its LABEL.
"""
import sys
from xml.sax.saxutils import escape

width, height = 720, 260
left, right, top, bottom = 76, 16, 16, 58
colours = ['#f08a24', '#3a7bd5', '#2e9d5b']


def read(path):
    with open(path, encoding='utf-8') as table:
        rows = [line.rstrip('\n').split('\t') for line in table][1:]
    return [tuple(float(cell) for cell in row) for row in rows if row and row[0]]


def main():
    if len(sys.argv) < 3 or any('=' not in argument for argument in sys.argv[2:]):
        sys.exit(__doc__)
    series = [(argument.split('=', 1)[0], read(argument.split('=', 1)[1])) for argument in sys.argv[2:]]
    seconds = max(row[0] for _, rows in series for row in rows)
    plot_w, plot_h = width - left - right, height - top - bottom

    def x(t):
        return left + plot_w * t / seconds

    def y(level):
        return top + plot_h * (1.0 - level)

    svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="sans-serif" font-size="12">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="white"/>']

    for decibels in (0, -12, -24, -36, -48, -60):
        level = 1.0 + decibels / 60.0
        svg.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>' % (left, y(level), width - right, y(level)))
        svg.append('<text x="%d" y="%.1f" text-anchor="end">%s dBFS</text>'
                   % (left - 6, y(level) + 4, ('%d' % decibels).replace('-', '\u2212')))

    for second in range(int(seconds) + 1):
        svg.append('<text x="%.1f" y="%d" text-anchor="middle">%d s</text>' % (x(second), height - bottom + 16, second))

    peaks = series[0][1]
    outline = ' '.join('%.1f,%.1f' % (x(t), y(peak)) for t, peak, _ in peaks)
    svg.append('<polygon points="%.1f,%.1f %s %.1f,%.1f" fill="#c8c8c8"/>' % (x(0), y(0), outline, x(seconds), y(0)))

    for index, (label, rows) in enumerate(series):
        colour = colours[index % len(colours)]
        points = ' '.join('%.1f,%.1f' % (x(t), y(level)) for t, _, level in rows)
        svg.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="2"/>' % (points, colour))

    # The legend, under the time axis: the peaks, then each line.
    legend_y = height - 14
    entries = [('#c8c8c8', 'Peaks of the loop')] + [(colours[i % len(colours)], label) for i, (label, _) in enumerate(series)]
    position = left
    for colour, label in entries:
        svg.append('<rect x="%d" y="%d" width="18" height="10" fill="%s"/>' % (position, legend_y - 9, colour))
        svg.append('<text x="%d" y="%d">%s</text>' % (position + 24, legend_y, escape(label)))
        position += 24 + 7 * len(label) + 24

    svg.append('</svg>')
    with open(sys.argv[1], 'w', encoding='utf-8') as out:
        out.write('\n'.join(svg) + '\n')


if __name__ == '__main__':
    main()
