"""The board's pictures of the front page, the Boot page and the BBS page: firmware files named by GUID, each
a PNG drawn from the SVG written here.

mkpictures.py list            prints GUID=NAME, one per picture
mkpictures.py OUTDIR RSVG     renders OUTDIR/NAME.png for every picture
"""
import subprocess
import sys
import tempfile
from pathlib import Path

FONT = "font-family='Open Sans' font-weight='600'"
ACCENT, ACCENT_LIT, INK, PAPER = "#2e6db4", "#4a8ad6", "#404040", "#ffffff"


def svg(width, height, body):
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}' "
            f"viewBox='0 0 {width} {height}'>{body}</svg>")


def front_backdrop():
    return svg(1024, 768, """
<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>
<stop offset='0' stop-color='#0d1622'/><stop offset='1' stop-color='#1d3249'/></linearGradient></defs>
<rect width='1024' height='690' fill='url(#g)'/>
<rect y='690' width='1024' height='78' fill='#e8ebef'/>
<rect y='688' width='1024' height='2' fill='#5fa8f0'/>""")


# The tiles: what each one shows, drawn in a 195 x 122 box.
def tile_icon(kind, colour):
    s = f"stroke='{colour}' stroke-width='5' fill='none' stroke-linecap='round' stroke-linejoin='round'"
    if kind == "setup":
        return (f"<circle cx='97' cy='44' r='14' {s}/>" +
                "".join(f"<line x1='97' y1='{44 - 26}' x2='97' y2='{44 - 20}' {s} "
                        f"transform='rotate({a} 97 44)'/>" for a in range(0, 360, 45)))
    if kind == "exit":
        return (f"<path d='M88 22 h-18 v44 h18' {s}/><path d='M84 44 h36 M108 32 l12 12 l-12 12' {s}/>")
    if kind == "shell":
        return (f"<rect x='67' y='22' width='60' height='44' rx='5' {s}/>"
                f"<path d='M78 36 l9 8 l-9 8 M93 54 h16' {s}/>")
    if kind == "boot":
        return "".join(f"<rect x='72' y='{20 + 16 * i}' width='50' height='10' rx='3' {s}/>" for i in range(3))
    return (f"<rect x='70' y='24' width='54' height='36' rx='4' {s}/>"
            f"<line x1='80' y1='70' x2='114' y2='70' {s}/><line x1='97' y1='60' x2='97' y2='70' {s}/>")


TILES = [("setup", "Enter Setup"), ("exit", "Exit"), ("shell", "EFI Shell"), ("boot", "Boot Order"),
         ("bbs", "BBS Menu")]


def tile(kind, label, look):
    fill, edge, ink = {"normal": ("#1f3044", "#34506e", "#e6ecf2"),
                       "hover": ("#284260", "#5fa8f0", "#ffffff"),
                       "focused": (ACCENT, "#ffffff", "#ffffff")}[look]
    return svg(195, 122, f"""
<rect x='2' y='2' width='191' height='118' rx='10' fill='{fill}' stroke='{edge}' stroke-width='3'/>
{tile_icon(kind, ink)}
<text x='97.5' y='102' text-anchor='middle' {FONT} font-size='18' fill='{ink}'>{label}</text>""")


def boot_backdrop():
    return svg(1024, 768, """
<rect width='1024' height='768' fill='#eef1f5'/>
<rect y='0' width='1024' height='124' fill='#ffffff'/>
<rect y='124' width='1024' height='2' fill='#f08040'/>
<rect x='0' y='126' width='320' height='642' fill='#e1e6ed'/>""")


def back(look):
    fill, ink = {"normal": (PAPER, INK), "hover": ("#e3ecf7", ACCENT), "focused": (ACCENT, PAPER)}[look]
    return svg(48, 48, f"""
<circle cx='24' cy='24' r='21' fill='{fill}' stroke='{ACCENT}' stroke-width='3'/>
<path d='M27 14 l-10 10 l10 10' stroke='{ink}' stroke-width='4' fill='none' stroke-linecap='round'
 stroke-linejoin='round'/>""")


def bar(width, height, look, icon=""):
    fill, edge = {"normal": (PAPER, "#c6ced8"), "hover": ("#e3ecf7", ACCENT_LIT), "focused": (ACCENT, ACCENT)}[look]
    return svg(width, height, f"""
<rect x='1' y='1' width='{width - 2}' height='{height - 2}' rx='6' fill='{fill}' stroke='{edge}'
 stroke-width='2'/>{icon}""")


def device_icon(kind, look):
    c = PAPER if look == "focused" else ACCENT
    s = f"stroke='{c}' stroke-width='3' fill='none' stroke-linejoin='round'"
    x = 42
    if kind == "floppy":
        return (f"<path d='M{x} 11 h22 l6 6 v22 h-28 z' {s}/><rect x='{x + 6}' y='11' width='14' height='9' {s}/>"
                f"<rect x='{x + 5}' y='28' width='18' height='11' {s}/>")
    if kind == "disk":
        return (f"<rect x='{x - 4}' y='14' width='36' height='22' rx='4' {s}/>"
                f"<circle cx='{x + 24}' cy='25' r='3' fill='{c}'/><line x1='{x + 2}' y1='25' x2='{x + 14}' "
                f"y2='25' {s}/>")
    if kind == "optical":
        return f"<circle cx='{x + 14}' cy='25' r='15' {s}/><circle cx='{x + 14}' cy='25' r='4' {s}/>"
    return (f"<path d='M{x + 14} 9 v30 M{x + 14} 39 m-5 0 h10 M{x + 14} 20 l-9 -6 v-3 M{x + 14} 26 l9 -6 v-3' {s}/>"
            f"<path d='M{x + 10} 9 l4 -5 l4 5 z' fill='{c}'/>")


LOOKS = ["normal", "hover", "focused"]

# GUID, file name, picture.
PICTURES = [("3DD936F6-59F7-4698-8953-8657F9AC65BB", "front-backdrop", front_backdrop())]
TILE_FILES = [
    ("5DA03A14-28E4-49CF-885B-AB589A477703", "772A1AAD-BA92-4045-8327-D921F421C47E",
     "48B11B5B-6A7E-418D-B485-5F3B8B56B631"),
    ("00103A21-16AC-4509-AB00-2FF733258336", "A76585AA-5398-45C5-889F-D0403C6D22E1",
     "D421F340-251B-40FA-ADCA-625F6DD218FB"),
    ("773E94C8-BF6D-4540-9ACC-BA0D0D337147", "773E94C8-BF6D-4540-9ACC-BA0D0D337148",
     "6DC3AE5F-8F3E-415B-AAFD-1703050DE83C"),
    ("CD2231EE-5C07-4330-907D-05079B37881D", "746B962B-F24E-481E-A59F-2D1A9ABDDE1A",
     "53E1DEDC-F358-48B0-A02B-F524BA52D406"),
    ("85F5CB65-B6F9-4A91-A5C7-CCBDB3462ED2", "1AC4A665-F4BF-4E79-B114-FDE287126EC7",
     "F5ECDB16-53C8-4365-AF79-83ACB7B68E4E"),
]
for (kind, label), guids in zip(TILES, TILE_FILES):
    for look, g in zip(LOOKS, guids):
        PICTURES.append((g, f"tile-{kind}-{look}", tile(kind, label, look)))
PICTURES.append(("E3BA1793-5D2D-4A08-9DE4-D86035DEE96B", "boot-backdrop", boot_backdrop()))
for look, g in zip(LOOKS, ["04D2CD69-FAF5-4052-B7D6-E6274344E5DF", "CA5D72DD-C97C-4EB1-945A-BFE2F64849BB",
                           "8A081F95-5CD2-4E2B-BE09-C6C57EE095CF"]):
    PICTURES.append((g, f"back-{look}", back(look)))
for look, g in zip(LOOKS, ["5487CD9C-94BF-4843-A7BD-40E32FAD328B", "BFA3325D-5A6C-4EAA-8363-F59CE4836AF4",
                           "95253111-138D-4507-95FC-93DB9C022224"]):
    PICTURES.append((g, f"boot-order-{look}", bar(320, 40, look)))
DEVICE_FILES = {
    "floppy": ("77CD2E8D-2091-4136-BE1F-2027606060E7", "F2BAD6F7-08BF-426C-8CA0-292E7363777F",
               "39046D24-CBF5-4C86-8E57-B002F0C4A034"),
    "disk": ("D426818E-52BC-45B3-BD10-BAD32F5429D5", "8816B8FC-59FB-49D0-8A86-15A9B24E245C",
             "670E920D-3608-4733-9F9F-6C1AF9B67CEC"),
    "optical": ("F6B31450-1EEA-4BEE-B9B0-B091BC48AEF5", "F6A79C4F-047F-4CAA-B24F-28D23FAD928F",
                "1611E3B5-3993-4CE6-B8E0-053D9BF71783"),
    "usb": ("42DA4EC2-4B58-41FA-BBD5-84024A03B6FC", "9D253DD6-4463-4A1A-81AF-D919001347FC",
            "9D6FD3BD-C2ED-4C46-B180-409EBE276533"),
}
for kind, guids in DEVICE_FILES.items():
    for look, g in zip(LOOKS, guids):
        PICTURES.append((g, f"device-{kind}-{look}", bar(530, 50, look, device_icon(kind, look))))


def main(args):
    if args == ["list"]:
        for g, name, _ in PICTURES:
            print(f"{g}={name}")
        return
    out, rsvg = Path(args[0]), args[1]
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for _, name, picture in PICTURES:
            source = Path(tmp) / f"{name}.svg"
            source.write_text(picture)
            subprocess.run([rsvg, "--format=png", f"--output={out / (name + '.png')}", str(source)], check=True)


if __name__ == "__main__":
    main(sys.argv[1:])
