#!/usr/bin/env bash
# The LV2 and the VST3 in headless Ardour 7 sessions (ardour7-lua on Ardour's dummy backend).
#
#   scripts/hosts/ardour.sh [--no-export] [BUILD_FOLDER]       (default: build)
#
# The VST3: listed and scanned by Ardour, its choices as stepped controls, a factory program
# loaded from Ardour's preset list, the session saved and reopened with the program's values.
# The LV2: a session with one bus, Ardour's sine generator (440 Hz, -6 dB) into vozareZOZA
# set to 4 bits, fully wet. Checks that Ardour reads the plugin's defaults (not 0), its
# choices and switches as such with every entry of every list (all nine note values), that a
# factory preset loads from the preset list, that the values come back when the session is
# reopened, and that the exported file holds the 17 levels of a 4-bit sine.
#
# The sidechain, in both formats: a second bus plays kicks (a 60 Hz thump every 500 ms) into
# the plugin's sidechain through a send, the first a quiet pad into its main input, with the
# follower taking 16 bits away at full level. Checks that Ardour gives the plugin two
# sidechain inputs and connects the send to them, and that the export is crushed on the kicks
# and clean between them, as the renderer makes it from the same two signals.
#
# The suite runs it with --no-export (ctest -L hosts): everything but the export, which is
# Ardour's own and crashes or hangs in some runs even without any plugin, so each export
# attempt has a time limit and is retried. Every Ardour run has a time limit, and a run that
# overruns it is killed and named.
# Needs: apt-get install ardour sox (scripts/install-deps.sh installs both)
set -euo pipefail
source "$(dirname "$0")/../bounded.sh"

export_audio=true
if [ "${1:-}" = --no-export ]; then
    export_audio=false
    shift
fi
build=$(realpath "${1:-build}")
bundle="$build/lv2"
[ -f "$bundle/vozareZOZA.lv2/manifest.ttl" ] || { echo "ardour.sh: no LV2 bundle in $bundle (build first)" >&2; exit 1; }
command -v ardour7-lua > /dev/null || { echo "ardour.sh: ardour7-lua not found (apt-get install ardour)" >&2; exit 1; }

work=$(mktemp -d)
# ARDOUR_KEEP=1 keeps the sessions and logs for a look.
trap "${ARDOUR_KEEP:+:} rm -rf $work" EXIT
export HOME="$work/home" LV2_PATH="$bundle:/usr/lib/lv2"

# Ardour hides its dummy backend unless told otherwise.
mkdir -p "$HOME/.config/ardour7"
cat > "$HOME/.config/ardour7/config" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML

cat > "$work/session.lua" << 'LUA'
AudioEngine:set_backend ("None (Dummy)", "", "")
local dir = os.getenv ("SESSION_DIR")
local s = create_session (dir, "voz", 48000)
local bus = s:new_audio_route (2, 2, nil, 1, "crush", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
local sine = ARDOUR.LuaAPI.new_plugin (s, "SinGen", ARDOUR.PluginType.Lua, "")
bus:add_processor_by_index (sine, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (sine, 0, 440)
ARDOUR.LuaAPI.set_processor_param (sine, 1, -6)
local voz = ARDOUR.LuaAPI.new_plugin (s, "https://vozarezoza.org/plugins/vozareZOZA", ARDOUR.PluginType.LV2, "")
assert (not voz:isnil (), "Ardour does not find the plugin")
bus:add_processor_by_index (voz, 1, nil, true)

-- What Ardour's generic controls show at insert: control inputs in port order.
for i = 0, 25 do
  local _, _, pd = ARDOUR.LuaAPI.plugin_automation (voz, i)
  local v = ARDOUR.LuaAPI.get_processor_param (voz, i, true)
  print (string.format ("control %2d %-26s %9.3f %s%s", i, pd.label, v,
         pd.enumeration and "enumeration " or "", pd.toggled and "toggle" or ""))
  if pd.enumeration then
    local labels = {}
    for label, value in pairs (ARDOUR.LuaAPI.desc_scale_points (pd)) do labels[#labels + 1] = string.format ("%s=%g", label, value) end
    table.sort (labels)
    print (string.format ("entries %s: %d: %s", pd.label, #labels, table.concat (labels, " ")))
  end
end

-- A factory preset, as Ardour's preset menu lists and loads it.
local telephone = voz:to_insert ():plugin (0):preset_by_label ("Telephone")
if telephone then
  voz:to_insert ():plugin (0):load_preset (telephone)
  print (string.format ("preset Telephone: bits %.1f freq %.1f", ARDOUR.LuaAPI.get_processor_param (voz, 3, true),
                        ARDOUR.LuaAPI.get_processor_param (voz, 7, true)))
  voz:to_insert ():plugin (0):load_preset (voz:to_insert ():plugin (0):preset_by_label ("Default"))
end

ARDOUR.LuaAPI.set_processor_param (voz, 3, 4)   -- bits
ARDOUR.LuaAPI.set_processor_param (voz, 1, 1)   -- drywet
ARDOUR.LuaAPI.set_processor_param (voz, 13, 2)  -- waveform1: Saw up
s:save_state ("", false, false, false, false, false)
close_session ()

local again = load_session (dir, "voz")
local reopened = again:route_by_name ("crush"):nth_plugin (1)
for _, i in ipairs ({ 1, 3, 13 }) do
  local value = ARDOUR.LuaAPI.get_processor_param (reopened, i, true)
  print ("reopened " .. i .. " " .. value)
end
close_session ()
LUA

export SESSION_DIR="$work/session"

# Runs an Ardour session script within a time limit; a run that overruns it is killed with
# what it started, and named.
run_session() {
    local what=$1 script=$2 log=$3
    local status=0
    bounded 120 ardour7-lua "$script" > "$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
            echo "FAIL: ardour7-lua hung in the $what session (no end within 120 s; killed). Its last lines:" >&2
        else
            echo "FAIL: ardour7-lua failed in the $what session (exit status $status). Its last lines:" >&2
        fi
        tail "$log" >&2
        exit 1
    fi
}

# The VST3 in the same kind of session: Ardour scans VST3 bundles out of process (its scanner
# writes a cache the session then reads), lists the factory bank as the plugin's presets and
# loads one as a program change. Ardour's controls follow once the plugin's next block has
# reported the program's values; the session is saved then, and the check is what the saved
# session holds (the plugin's state) and what the reopened session shows.
mkdir -p "$HOME/.vst3"
# Keeping the bundle's times lets Ardour take the scanner's cache as newer than the module.
cp -rp "$build/vozareZOZA_artefacts/Release/VST3/vozareZOZA.vst3" "$HOME/.vst3/"
LD_LIBRARY_PATH=/usr/lib/ardour7 bounded 60 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/vozareZOZA.vst3" > "$work/scan.log" 2>&1 \
    || { echo "FAIL: Ardour's VST3 scanner rejects the bundle" >&2; cat "$work/scan.log" >&2; exit 1; }
cat > "$work/vst3.lua" << 'LUA'
AudioEngine:set_backend ("None (Dummy)", "", "")
local dir = os.getenv ("SESSION_DIR") .. "-vst3"
local s = create_session (dir, "voz", 48000)
local bus = s:new_audio_route (2, 2, nil, 1, "crush", ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
local voz = ARDOUR.LuaAPI.new_plugin (s, "vozareZOZA", ARDOUR.PluginType.VST3, "")
assert (not voz:isnil (), "Ardour does not find the VST3")
bus:add_processor_by_index (voz, 0, nil, true)
for i = 0, 25 do
  local _, _, pd = ARDOUR.LuaAPI.plugin_automation (voz, i)
  print (string.format ("vst3 control %2d %-26s steps %d%s%s", i, pd.label, pd.rangesteps,
         pd.enumeration and " enumeration" or "", pd.toggled and " toggle" or ""))
end
local plugin = voz:to_insert ():plugin (0)
local telephone = plugin:preset_by_label ("Telephone")
print ("vst3 preset Telephone: " .. (telephone and telephone.uri or "not listed"))
if telephone then print ("vst3 load Telephone: " .. tostring (plugin:load_preset (telephone))) end
-- Ardour hears of the program's values with the plugin's next block (a request to read them
-- again can come only on Ardour's UI thread, which this session has none of): its controls
-- show Telephone's Dry/Wet once the engine has run, as they do for a user long before a save.
local waited = 0
while ARDOUR.LuaAPI.get_processor_param (voz, 0, true) ~= 1 and waited < 100 do
  ARDOUR.LuaAPI.usleep (50000)
  waited = waited + 1
end
print (string.format ("vst3 shows Telephone: Dry/Wet %.4f", ARDOUR.LuaAPI.get_processor_param (voz, 0, true)))
s:save_state ("", false, false, false, false, false)
close_session ()

local again = load_session (dir, "voz")
local reopened = again:route_by_name ("crush"):nth_plugin (0)
for _, i in ipairs ({ 0, 2, 6 }) do
  print (string.format ("vst3 reopened %d %.4f", i, ARDOUR.LuaAPI.get_processor_param (reopened, i, true)))
end
close_session ()
LUA
run_session VST3 "$work/vst3.lua" "$work/vst3.out"
grep "^vst3" "$work/vst3.out"
grep -q "^vst3 control  8 filter type .*steps 3" "$work/vst3.out" || { echo "FAIL: Ardour does not see the VST3's filter type as three steps" >&2; exit 1; }
grep -q "^vst3 control 22 time signature bit .*steps 9" "$work/vst3.out" || { echo "FAIL: Ardour does not see the VST3's note values as nine steps" >&2; exit 1; }
grep -q "^vst3 load Telephone: true" "$work/vst3.out" || { echo "FAIL: Ardour does not list or load the VST3 program Telephone" >&2; exit 1; }
grep -q "^vst3 shows Telephone: Dry/Wet 1.0000$" "$work/vst3.out" || { echo "FAIL: Ardour's controls do not show the VST3 program Telephone's values" >&2; exit 1; }
state=$(sed -n 's|.*<chunk>\(.*\)</chunk>.*|\1|p' "$SESSION_DIR-vst3/voz.ardour" | base64 -d | tr -d '\0')
for value in 'id="bits" value="10.0"' 'id="frequency" value="1500.0"'; do
    grep -qF "$value" <<< "$state" || { echo "FAIL: after Telephone the VST3's saved state lacks $value" >&2; exit 1; }
done
echo "vst3: Telephone loaded (saved state: 10 bits, 1500 Hz)"
# Reopened, Ardour shows the program's values: fully wet, 10 bits and 1500 Hz as normalised
# values (the plugin's ranges skewed by 0.5 and 0.3).
for value in "0 1.0000" "2 0.6255" "6 0.4554"; do
    grep -q "^vst3 reopened $value$" "$work/vst3.out" \
        || { echo "FAIL: the reopened VST3 session does not hold Telephone's control $value" >&2; exit 1; }
done
echo "vst3: the reopened session holds Telephone's values"
run_session LV2 "$work/session.lua" "$work/lua.out"
grep -E "^(control|entries|preset|reopened)" "$work/lua.out" | tee "$work/lua.log"

grep -q "Bit quality .* 24.000" "$work/lua.log" || { echo "FAIL: the bit depth does not read 24 at insert" >&2; exit 1; }
grep -q "filter type .*enumeration" "$work/lua.log" || { echo "FAIL: filter type is not a list" >&2; exit 1; }
grep -q "Filter active .*toggle" "$work/lua.log" || { echo "FAIL: Filter active is not a switch" >&2; exit 1; }
for list in "time signature bit" "time signature rate" "time signature filterFreq"; do
    grep -q "^entries $list: 9: 1/16=4 1/1=0 1/2=1 1/4=2 1/8=3 3/16=8 3/2=5 3/4=6 3/8=7$" "$work/lua.log" \
        || { echo "FAIL: Ardour does not offer the nine note values of $list" >&2; exit 1; }
    grep -q "$list .* 2.000 enumeration" "$work/lua.log" || { echo "FAIL: $list does not start at 1/4" >&2; exit 1; }
done
grep -q "^preset Telephone: bits 10.0 freq 1500.0$" "$work/lua.log" || { echo "FAIL: Ardour does not load the factory preset Telephone" >&2; exit 1; }
[ "$(grep -c '^reopened' "$work/lua.log")" -eq 3 ] || { echo "FAIL: the session did not reopen" >&2; exit 1; }
grep -q "^reopened 3 4.0$" "$work/lua.log" || { echo "FAIL: bits did not come back as 4" >&2; exit 1; }

# The sidechain sessions. The test signals come from a Lua generator of our own, computed
# from the transport's position, so the renderer can be given the same samples.
mkdir -p "$HOME/.config/ardour7/scripts"
cat > "$HOME/.config/ardour7/scripts/voz_source.lua" << 'LUA'
ardour {
  ["type"] = "dsp", name = "Voz Test Source", category = "Instrument", license = "MIT",
  author = "vozareZOZA tests",
  description = [[A pad (a 220 Hz sine at -30 dBFS) or kicks (a 60 Hz thump every 500 ms), from the transport's position, silent while stopped]]
}
function dsp_params ()
  return { { ["type"] = "input", name = "Kicks", min = 0, max = 1, default = 0, toggled = true } }
end
function dsp_ioconfig () return { [1] = { audio_in = -1, audio_out = -1 } } end
function dsp_run (ins, outs, n_samples)
  local kicks = CtrlPorts:array ()[1] > 0.5
  local rolling, start, a = Session:transport_rolling (), Session:transport_sample (), {}
  for i = 1, n_samples do
    local n, v = start + i - 1, 0
    if rolling then
      if kicks then
        local m = n % 24000
        if m < 7200 then v = 0.9 * math.exp (-m / 2400) * math.sin (2 * math.pi * 60 * m / 48000) end
      else
        v = 0.03 * math.sin (2 * math.pi * 220 * n / 48000)
      end
    end
    a[i] = v
  end
  for c = 1, #outs do outs[c]:set_table (a, n_samples) end
end
LUA
cat > "$work/sidechain.lua" << 'LUA'
AudioEngine:set_backend ("None (Dummy)", "", "")
local format = os.getenv ("VOZ_FORMAT")
local s = create_session (os.getenv ("SESSION_DIR") .. "-sc-" .. format, "voz", 48000)
local function bus (name, kicks)
  local route = s:new_audio_route (2, 2, nil, 1, name, ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order):front ()
  local source = ARDOUR.LuaAPI.new_plugin (s, "Voz Test Source", ARDOUR.PluginType.Lua, "")
  assert (not source:isnil (), "Ardour does not find the test source")
  route:add_processor_by_index (source, 0, nil, true)
  ARDOUR.LuaAPI.set_processor_param (source, 0, kicks and 1 or 0)
  return route
end
local crush, kicks = bus ("crush", false), bus ("kicks", true)
local voz = format == "VST3" and ARDOUR.LuaAPI.new_plugin (s, "vozareZOZA", ARDOUR.PluginType.VST3, "")
            or ARDOUR.LuaAPI.new_plugin (s, "https://vozarezoza.org/plugins/vozareZOZA-sidechain", ARDOUR.PluginType.LV2, "")
assert (not voz:isnil (), "Ardour does not find the plugin")
crush:add_processor_by_index (voz, 1, nil, true)
local insert = voz:to_plugininsert ()
if not insert:has_sidechain () then crush:add_sidechain (voz) end
local sc = insert:sidechain_input ()
print ("sidechain inputs " .. sc:n_ports ():n_audio ())

-- The kicks reach the sidechain only: through a send, not to the master bus.
kicks:output ():disconnect_all (nil)
local send = ARDOUR.LuaAPI.new_send (s, kicks, kicks:amp ()):to_send ()
for c = 0, 1 do send:output ():nth (c):connect (sc:nth (c):name ()) end
print ("sidechain fed " .. tostring (sc:nth (0):connected () and sc:nth (1):connected ()))

-- By the labels Ardour shows; the VST3 takes normalised values.
local function set (label, plain, normalised)
  for i = 0, 38 do
    local _, _, pd = ARDOUR.LuaAPI.plugin_automation (voz, i)
    if pd and pd.label == label then
      ARDOUR.LuaAPI.set_processor_param (voz, i, format == "VST3" and normalised or plain)
      print ("set " .. label)
      return
    end
  end
  error ("no control " .. label)
end
set ("Dry/Wet", 1, 1)
set ("Follow source", 1, 1)
set ("Follow bits", -16, 8 / 48)
s:save_state ("", false, false, false, false, false)
close_session ()
LUA
for format in LV2 VST3; do
    VOZ_FORMAT=$format run_session "$format sidechain" "$work/sidechain.lua" "$work/sc-$format.out"
    for line in "sidechain inputs 2" "sidechain fed true" "set Dry/Wet" "set Follow source" "set Follow bits"; do
        grep -qx "$line" "$work/sc-$format.out" || { echo "FAIL: $format sidechain session: no \"$line\"" >&2; tail "$work/sc-$format.out" >&2; exit 1; }
    done
    echo "${format,,}: two sidechain inputs, fed from the kicks' send"
done

if [ "$export_audio" = false ]; then
    echo "ardour.sh: passed (without the export)"
    exit 0
fi

# Exports a session to a float WAV file, SECONDS long from its start (Ardour's Lua cannot
# make a session range without regions, so one is written into the session file). Ardour's
# export crashes or hangs now and then on its own: each attempt has a time limit, and there
# are five.
export_session() {
    local what=$1 dir=$2 seconds=$3 out=$4
    # Ardour's session times are in superclock units, 282240000 a second.
    sed -i "s|<Locations/>|<Locations><Location id=\"900\" name=\"session\" start=\"a0\" end=\"a$((seconds * 282240000))\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>|" \
        "$dir/voz.ardour"
    for attempt in 1 2 3 4 5; do
        rm -f "$out"
        if bounded 120 ardour7-export -b float -o "$out" "$dir" voz > "$work/export.log" 2>&1 && [ -s "$out" ]; then
            return 0
        fi
        echo "ardour.sh: $what export attempt $attempt failed or hung (Ardour's export is known to), retrying" >&2
    done
    echo "FAIL: no $what export after 5 attempts" >&2
    exit 1
}

export_session LV2 "$SESSION_DIR" 2 "$work/export.wav"

levels=$(sox "$work/export.wav" -t f32 - trim 0.5 | od -An -v -f -w4 | sort -u | wc -l)
echo "exported: $levels distinct levels (a 4-bit sine has 17)"
[ "$levels" -eq 17 ] || { echo "FAIL: expected 17 levels" >&2; exit 1; }
# The sidechain sessions' exports against the renderer given the same pad and kicks (float,
# so their own rounding stays far below the crush). Ardour delays the export by its own
# latency; the export is aligned on its first sound. Ardour's routing does not promise the
# sidechain the same sample alignment against the main input as a file has, so the check is
# the crush noise (the output less the pad) where it matters: on the kicks within 3 dB of the
# renderer's, and at least 20 dB lower between them.
python3 - "$work" << 'PY'
import array, math, sys
n = 4 * 48000
pad = array.array("f", (0.03 * math.sin(2 * math.pi * 220 * i / 48000) for i in range(n)))
kicks = array.array("f", (0.9 * math.exp(-(i % 24000) / 2400) * math.sin(2 * math.pi * 60 * (i % 24000) / 48000)
                          if i % 24000 < 7200 else 0.0 for i in range(n)))
pad.tofile(open(sys.argv[1] + "/pad.f32", "wb"))
kicks.tofile(open(sys.argv[1] + "/kicks.f32", "wb"))
PY
for name in pad kicks; do
    bounded 60 sox -V1 -t f32 -r 48000 -c 1 "$work/$name.f32" "$work/$name.wav"
done
bounded 120 "$build/vozarezoza-render" --quiet --sidechain "$work/kicks.wav" --set drywet=1 --set follow_source=1 \
    --set follow_bits=-16 "$work/pad.wav" "$work/render.wav"
bounded 60 sox -V1 "$work/render.wav" -t f32 -c 1 "$work/render.f32" remix 1
for format in LV2 VST3; do
    export_session "$format sidechain" "$SESSION_DIR-sc-$format" 4 "$work/sc-$format.wav"
    bounded 60 sox -V1 "$work/sc-$format.wav" -t f32 -c 1 "$work/sc-$format.f32" remix 1
    python3 - "$work" "$format" << 'PY' || exit 1
import array, math, sys
work, fmt = sys.argv[1], sys.argv[2]
def read(name):
    a = array.array("f")
    a.frombytes(open(f"{work}/{name}.f32", "rb").read())
    return a
export, render, pad = read(f"sc-{fmt}"), read("render"), read("pad")
lag = next(i for i, v in enumerate(export) if v != 0) - 1
def noise(out, shift, start, length):
    return 10 * math.log10(sum((out[shift + i] - pad[i]) ** 2 for i in range(start, start + length)) / length + 1e-30)
worst_match, worst_contrast = 0.0, 1e9
for hit in range(0, len(pad) - 24000, 24000):
    on = noise(export, lag, hit, 480)
    off = noise(export, lag, hit + 11520, 960)
    worst_match = max(worst_match, abs(on - noise(render, 0, hit, 480)))
    worst_contrast = min(worst_contrast, on - off)
print(f"{fmt.lower()}: sidechain export (latency {lag} samples): crush noise on the kicks within {worst_match:.1f} dB "
      f"of the renderer's, {worst_contrast:.1f} dB above the gaps")
if worst_match > 3 or worst_contrast < 20:
    print(f"FAIL: the {fmt} in Ardour does not follow its sidechain as the renderer does", file=sys.stderr)
    sys.exit(1)
PY
done
echo "ardour.sh: passed"
