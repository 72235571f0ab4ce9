"""The serial console as a screen: replays the firmware terminal's VT100 output (cursor moves, clears,
attributes, wrapping at the right edge) into rows of text, for scenarios that run without a display."""
import re

_SEQUENCE = re.compile(r"\x1b\[([0-9;:=?]*)([A-Za-z])")


def _number(text):
    # The firmware's terminal writes each digit as '0' + d, so column 100 comes out as ":0".
    value = 0
    for ch in text:
        value = value * 10 + (ord(ch) - ord("0"))
    return value


def render(data, columns=100, rows=31):
    """The screen that `data` leaves, as `rows` strings with trailing blanks cut."""
    screen = [[" "] * columns for _ in range(rows)]
    row = column = 0
    at = 0
    while at < len(data):
        ch = data[at]
        if ch == "\x1b":
            m = _SEQUENCE.match(data, at)
            if m:
                arguments, command = m.group(1), m.group(2)
                if command == "H" and not arguments.startswith("="):
                    parts = (arguments.split(";") + ["1", "1"])[:2]
                    row = max(0, min(rows - 1, (_number(parts[0]) or 1) - 1))
                    column = max(0, min(columns - 1, (_number(parts[1]) or 1) - 1))
                elif command == "J":
                    screen = [[" "] * columns for _ in range(rows)]
                at = m.end()
                continue
        elif ch == "\r":
            column = 0
        elif ch == "\n":
            row = min(row + 1, rows - 1)
        elif ch >= " ":
            if column >= columns:
                column, row = 0, min(row + 1, rows - 1)
            screen[row][column] = ch
            column += 1
        at += 1
    return ["".join(line).rstrip() for line in screen]


def since_last_clear(data):
    """The part of the stream from its last clear-screen on (what the screen shows now was drawn there)."""
    at = data.rfind("\x1b[2J")
    return data if at < 0 else data[at:]
