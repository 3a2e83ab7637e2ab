#!/usr/bin/env bash
# Checks the built manual the way a reader meets it:
#
#   scripts/check-manual.sh [MANUAL_DIR]          (default: build/manual)
#
# 1. every link and image in every page leads somewhere: a file of the manual, and for
#    "page.html#part" an element with that id in it (no page may point outside the manual
#    but to the web, which is not checked here);
# 2. headless Chromium shows every page, and every image in it, and loads every sound clip
#    (<audio>) far enough to know its duration;
# 3. every stage that a page's "signal path" section names (in bold) is in that section's
#    picture (a text of the SVG), so the picture cannot fall behind what the page tells;
# 4. Chromium's picture of the first page is kept as MANUAL_DIR/../manual-first-page.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bounded.sh

manual=$(realpath "${1:-build/manual}")
[ -f "$manual/index.html" ] || { echo "check-manual: no $manual/index.html: build the manual first" >&2; exit 1; }

python3 - "$manual" <<'PY'
import html.parser, os, sys, urllib.parse
root = sys.argv[1]

class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], set()
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if 'id' in attrs:
            self.ids.add(attrs['id'])
        for name in ('href', 'src'):
            if name in attrs and not (tag == 'a' and name == 'src'):
                self.links.append((tag, attrs[name]))

pages = {}
for folder, _, files in os.walk(root):
    for f in files:
        if f.endswith('.html'):
            page = Page()
            page.feed(open(os.path.join(folder, f), encoding='utf-8').read())
            pages[os.path.relpath(os.path.join(folder, f), root)] = page

problems, checked = [], 0
for name, page in sorted(pages.items()):
    for tag, link in page.links:
        target = urllib.parse.urlsplit(link)
        if target.scheme in ('http', 'https', 'mailto'):
            continue
        checked += 1
        if target.scheme or target.netloc:
            problems.append('%s: <%s> %s leads outside the manual' % (name, tag, link))
            continue
        path = os.path.normpath(os.path.join(os.path.dirname(name), urllib.parse.unquote(target.path))) if target.path else name
        if not os.path.isfile(os.path.join(root, path)):
            problems.append('%s: <%s> %s: no such file' % (name, tag, link))
        elif target.fragment and (path not in pages or target.fragment not in pages[path].ids):
            problems.append('%s: <%s> %s: no element with id "%s"' % (name, tag, link, target.fragment))

for p in problems:
    print('check-manual: ' + p, file=sys.stderr)
print('check-manual: %d pages, %d links and images checked, %d broken' % (len(pages), checked, len(problems)))

# The signal path: the stages a page names in bold in its section, against the texts of the
# section's picture.
import re, xml.etree.ElementTree as ET
missing, stages_checked = [], 0
for name in sorted(pages):
    text = open(os.path.join(root, name), encoding='utf-8').read()
    section = re.search(r'<h2 id="the-signal-path">(.*?)(?=<h2|</body>)', text, re.S)
    if not section:
        continue
    picture = re.search(r'<img src="([^"]+\.svg)"', section.group(1))
    named = [' '.join(re.sub(r'<[^>]+>', '', s).split()) for s in re.findall(r'<strong>(.*?)</strong>', section.group(1), re.S)]
    if not picture or not named:
        missing.append('%s: the signal path section has no picture or names no stage' % name)
        continue
    svg = ET.parse(os.path.join(root, os.path.dirname(name), picture.group(1)))
    drawn = [' '.join(''.join(t.itertext()).split()) for t in svg.iter('{http://www.w3.org/2000/svg}text')]
    for stage in named:
        stages_checked += 1
        if not any(stage in d for d in drawn):
            missing.append('%s: the signal path names "%s", which its picture %s does not show' % (name, stage, picture.group(1)))
if stages_checked == 0:
    missing.append('no page has a signal path section with stages to check')
for p in missing:
    print('check-manual: ' + p, file=sys.stderr)
print('check-manual: %d stages named on the signal path, %d of them missing from its picture' % (stages_checked, len(missing)))
problems += missing
sys.exit(1 if problems else 0)
PY

browser() {
    bounded 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
        --user-data-dir="$work/profile" "$@" 2> "$work/chromium.log"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A page of our own beside a copy of the manual opens every page in a frame and reports each
# image the browser could not show (a missing or undecodable file).
cp -r "$manual" "$work/manual"
pages=$(cd "$manual" && ls *.html | sed 's/.*/"&"/' | paste -sd,)
cat > "$work/manual/zz-check.html" <<HTML
<!DOCTYPE html><html><body><pre id="out"></pre><script>
const out = document.getElementById('out');
const pages = [$pages];
let pending = pages.length;
for (const page of pages) {
  const frame = document.createElement('iframe');
  frame.src = page;
  frame.onload = () => {
    const doc = frame.contentDocument;
    if (doc === null) out.textContent += 'UNREADABLE ' + page + '\\n';
    else {
      for (const img of doc.images)
        if (! img.complete || img.naturalWidth === 0) out.textContent += 'BROKEN ' + page + ' ' + img.getAttribute('src') + '\\n';
      const clips = doc.querySelectorAll('audio');
      out.textContent += 'LOADED ' + page + ' with ' + doc.images.length + ' images and ' + clips.length + ' clips\\n';
      for (const clip of clips) {
        ++pending;
        const report = (ok) => {
          if (ok && isFinite(clip.duration) && clip.duration > 0)
            out.textContent += 'CLIP ' + page + ' ' + clip.getAttribute('src') + ' ' + clip.duration.toFixed(2) + ' s\\n';
          else
            out.textContent += 'BROKEN ' + page + ' ' + clip.getAttribute('src') + ' (no duration)\\n';
          if (--pending === 0) out.textContent += 'DONE\\n';
        };
        if (clip.readyState >= 1) report (true);
        else {
          clip.addEventListener('loadedmetadata', () => report (true), { once: true });
          clip.addEventListener('error', () => report (false), { once: true });
          clip.load();
        }
      }
    }
    if (--pending === 0) out.textContent += 'DONE\\n';
  };
  document.body.appendChild(frame);
}
</script></body></html>
HTML
browser --allow-file-access-from-files --virtual-time-budget=20000 --dump-dom "file://$work/manual/zz-check.html" > "$work/dom.html" \
    || { cat "$work/chromium.log" >&2; echo "check-manual: Chromium failed" >&2; exit 1; }
report=$(sed -n '/<pre id="out">/,/<\/pre>/p' "$work/dom.html" | sed 's/<[^>]*>//g')
loaded=$(grep -c "^LOADED" <<< "$report" || true)
if grep -E "^(BROKEN|UNREADABLE)" <<< "$report" >&2 || ! grep -qx "DONE" <<< "$report" || [ "$loaded" -ne "$(ls "$manual"/*.html | wc -l)" ]; then
    echo "check-manual: Chromium did not show every page with all its images:" >&2
    echo "$report" >&2
    exit 1
fi
clips=$(grep -c "^CLIP" <<< "$report" || true)
expected_clips=$(cat "$manual"/*.html | grep -o '<audio' | wc -l)
[ "$clips" -eq "$expected_clips" ] || { echo "check-manual: Chromium loaded $clips of $expected_clips sound clips:" >&2; echo "$report" >&2; exit 1; }
echo "check-manual: Chromium showed all $loaded pages with every image, and loaded all $clips sound clips with their durations"

browser --window-size=1100,1400 --screenshot="$(dirname "$manual")/manual-first-page.png" "file://$manual/index.html" > /dev/null
echo "check-manual: the first page as Chromium shows it: $(dirname "$manual")/manual-first-page.png"
