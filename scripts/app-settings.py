#!/usr/bin/env python3
"""The standalone application's settings file, as the framework keeps it, for the scripts
that start the application in a state of their own:

  app-settings.py write STATE_BLOB [PERCENT] [--jack] [--source demo|FILE]
                                               prints a settings file holding the state blob
                                               (the input unmuted), with the editor's size
                                               added to the state when given, with --jack
                                               the JACK server's ports chosen as the audio
                                               device, as a user leaves them, and with
                                               --source the demo loop or a file as the
                                               source (else the input, as the user had it)
  app-settings.py scale SETTINGS_FILE          prints the editor's size the stored state
                                               keeps ("none" without one)

The framework stores the state blob (its binary wrapper around the XML) in a base64 of its
own: the size, a dot, then the blob's bits six at a time, least significant first."""
import re
import struct
import sys

TABLE = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'


def encode(blob):
    bits = int.from_bytes(blob, 'little')
    chars = ''.join(TABLE[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6))
    return '%d.%s' % (len(blob), chars)


def decode(text):
    size, chars = text.split('.', 1)
    bits = sum(TABLE.index(c) << (6 * i) for i, c in enumerate(chars))
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), 'little')


def xml_of(blob):
    magic, length = struct.unpack('<II', blob[:8])
    return blob[8:8 + length].rstrip(b'\0').decode('utf-8'), magic


JACK_SETUP = ('  <VALUE name="audioSetup">\n'
              '    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"\n'
              '                 audioDeviceRate="48000" audioDeviceBufferSize="256" audioDeviceInChans="11" audioDeviceOutChans="11"/>\n'
              '  </VALUE>\n')


def write(state_file, percent=None, jack=False, source=None):
    text, magic = xml_of(open(state_file, 'rb').read())
    if percent is not None:
        root_end = text.index('>', text.index('<BitcrushOutputParams'))
        text = text[:root_end] + ' editorScale="%s"' % percent + text[root_end:]
    data = text.encode('utf-8') + b'\0'
    blob = struct.pack('<II', magic, len(data)) + data
    chosen = ''
    if source == 'demo':
        chosen = '  <VALUE name="source" val="demo"/>\n'
    elif source is not None:
        chosen = ('  <VALUE name="source" val="file"/>\n  <VALUE name="sourceFile" val="%s"/>\n'
                  % source.replace('&', '&amp;').replace('"', '&quot;').replace('<', '&lt;'))
    print('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n%s  <VALUE name="shouldMuteInput" val="0"/>\n'
          '%s  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>' % (JACK_SETUP if jack else '', chosen, encode(blob)))


def scale(settings_file):
    stored = re.search(r'name="filterState" val="([^"]*)"', open(settings_file, encoding='utf-8').read())
    if not stored:
        sys.exit('app-settings: no state in ' + settings_file)
    text, _ = xml_of(decode(stored.group(1)))
    found = re.search(r'<BitcrushOutputParams[^>]* editorScale="([^"]*)"', text)
    print(found.group(1) if found else 'none')


if __name__ == '__main__':
    arguments = [a for a in sys.argv[1:] if a != '--jack']
    source = None
    if '--source' in arguments:
        at = arguments.index('--source')
        if at + 1 >= len(arguments):
            sys.exit(__doc__)
        source = arguments[at + 1]
        del arguments[at:at + 2]
    if len(arguments) >= 2 and arguments[0] == 'write':
        write(arguments[1], arguments[2] if len(arguments) > 2 else None, '--jack' in sys.argv, source)
    elif len(arguments) == 2 and arguments[0] == 'scale':
        scale(arguments[1])
    else:
        sys.exit(__doc__)
