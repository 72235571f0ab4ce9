"""tools/forms.py: opcode encodings, the package list around them, and the errors of malformed sources."""
import struct
import sys
import tempfile
import textwrap
import unittest
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import forms  # noqa: E402

FORMSET = "7B59104A-C00D-4158-87FF-F04D6396A915"
HEAD = f"""\
package_list: 3C4E8B21-5F6A-4D19-A7C2-8E1B0D9F6A34
formset: {{guid: {FORMSET}, title: "Setup"}}
stores:
  - {{name: Setup, kind: buffer, id: 1, guid: {FORMSET}, size: 64}}
  - {{name: Timeout, kind: efi, id: 2, guid: 8BE4DF61-93CA-11D2-AA0D-00E098032B8C, size: 2}}
  - {{name: Names, kind: name_value, id: 3, guid: {FORMSET}}}
"""


def compile_source(text, head=HEAD):
    with tempfile.TemporaryDirectory() as d:
        path = Path(d, "board.yaml")
        path.write_text(head + textwrap.dedent(text), encoding="utf-8")
        return forms.compile_file(path)


def form_items(items):
    return "forms:\n  - form: 10004\n    title: Main\n    items:\n" + textwrap.indent(textwrap.dedent(items), "      ")


def walk(ifr):
    """(opcode, bytes, depth) of each opcode; fails on a bad length or an unbalanced scope."""
    out, at, depth = [], 0, 0
    while at < len(ifr):
        code, length = ifr[at], ifr[at + 1] & 0x7F
        assert length >= 2 and at + length <= len(ifr), f"bad length at {at}"
        if code == forms.OP["END"]:
            depth -= 1
            assert depth >= 0, f"END without scope at {at}"
        out.append((code, ifr[at:at + length], depth))
        if ifr[at + 1] & 0x80:
            depth += 1
        at += length
    assert depth == 0, "scopes left open"
    return out


def opcodes(compiler, name):
    return [raw for code, raw, _ in walk(compiler.ifr) if code == forms.OP[name]]


def guid(text):
    return uuid.UUID(text).bytes_le


class Encodings(unittest.TestCase):
    """Each layout against the standard's fields, byte for byte."""

    def test_formset_classes_and_stores(self):
        c = compile_source(form_items("- subtitle: Hello\n"),
                           head=HEAD.replace('title: "Setup"}', 'title: "Setup", class: 1, subclass: 0}'))
        ifr = c.ifr
        title = c.string("Setup")
        self.assertEqual(ifr[:39], bytes([0x0E, 0x80 | 39]) + guid(FORMSET) + struct.pack("<HHB", title, c.string(""), 1)
                         + guid(forms.PLATFORM_SETUP_CLASS))
        classic = guid(forms.CLASSIC_EXTENSION_GUID)
        self.assertEqual(opcodes(c, "GUID"), [bytes([0x5F, 21]) + classic + b"\x03\x01\x00",
                                              bytes([0x5F, 21]) + classic + b"\x04\x00\x00"])
        self.assertEqual(opcodes(c, "VARSTORE"), [bytes([0x24, 28]) + guid(FORMSET) + b"\x01\x00\x40\x00Setup\0"])
        self.assertEqual(opcodes(c, "VARSTORE_EFI"),
                         [bytes([0x26, 34]) + b"\x02\x00" + guid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C") +
                          b"\x07\x00\x00\x00\x02\x00Timeout\0"])
        self.assertEqual(opcodes(c, "VARSTORE_NAME_VALUE"), [bytes([0x25, 20]) + b"\x03\x00" + guid(FORMSET)])
        self.assertEqual(ifr[-2:], b"\x29\x02")

    def test_questions(self):
        c = compile_source(form_items("""\
            - oneof: Mode
              prompt: Mode
              var: Setup[4]
              flags: [callback, reset-required]
              options:
                - {text: Auto, value: 0, default: [standard]}
                - {text: Manual, value: 1, default: manufacturing}
            - numeric: Ratio
              var: Setup[6]
              size: 2
              min: 8
              max: 60
              step: 1
              default: 36
              refresh: 3
            - numeric: Offset
              var: Setup[8]
              size: 2
              display: signed
              min: -200
              max: 200
            - checkbox: Fast
              var: Setup[10]
              default: true
              manufacturing: true
            - checkbox: Pxe
              var: Setup[11]
              default: false
              manufacturing: true
            - string: Host
              var: Setup[12]
              min: 1
              max: 8
            - password: Admin
              var: Setup[32]
              max: 8
            - orderedlist: Order
              var: Setup[48]
              options:
                - {text: A, value: 1}
                - {text: B, value: 2}
              default: [2, 1]
            - date: Today
            - time: Now
            - action: Go
              config: "GUID=00"
            - goto: 10004
              prompt: Again
            - resetbutton: Defaults
              defaultstore: 1
            """))
        q = c.questions
        s = c.string

        def header(name, store, info, flags=0):
            prompt = s(name)
            return struct.pack("<HHHHHB", prompt, s(""), q[name][0], store, info, flags)

        self.assertEqual(opcodes(c, "ONE_OF"), [bytes([0x05, 0x80 | 17]) + header("Mode", 1, 4, 0x14) + b"\x00\x00\x01\x00"])
        self.assertEqual(opcodes(c, "ONE_OF_OPTION")[:2], [bytes([0x09, 7]) + struct.pack("<HBBB", s("Auto"), 0x10, 0, 0),
                                                          bytes([0x09, 7]) + struct.pack("<HBBB", s("Manual"), 0x20, 0, 1)])
        numerics = opcodes(c, "NUMERIC")
        self.assertEqual(numerics[0], bytes([0x07, 0x80 | 20]) + header("Ratio", 1, 6) + b"\x11" + struct.pack("<HHH", 8, 60, 1))
        self.assertEqual(numerics[1], bytes([0x07, 0x80 | 20]) + header("Offset", 1, 8) + b"\x01" +
                         struct.pack("<hhH", -200, 200, 0))
        # Without a manufacturing value of its own the manufacturing store takes the standard one.
        self.assertIn(bytes([0x5B, 7]) + struct.pack("<HBH", 0, 1, 36), opcodes(c, "DEFAULT"))
        self.assertIn(bytes([0x5B, 7]) + struct.pack("<HBH", 1, 1, 36), opcodes(c, "DEFAULT"))
        self.assertEqual(opcodes(c, "REFRESH"), [b"\x1D\x03\x03"])
        self.assertEqual(opcodes(c, "CHECKBOX"), [bytes([0x06, 0x80 | 14]) + header("Fast", 1, 10) + b"\x03",
                                                  bytes([0x06, 0x80 | 14]) + header("Pxe", 1, 11) + b"\x02"])
        # Off in the standard store cannot be said with the flags: a boolean DEFAULT says it.
        self.assertIn(bytes([0x5B, 6]) + struct.pack("<HBB", 0, 4, 0), opcodes(c, "DEFAULT"))
        self.assertEqual(opcodes(c, "STRING"), [bytes([0x1C, 0x80 | 16]) + header("Host", 1, 12) + b"\x01\x08\x00"])
        self.assertEqual(opcodes(c, "PASSWORD"), [bytes([0x08, 0x80 | 17]) + header("Admin", 1, 32) + struct.pack("<HH", 0, 8)])
        self.assertEqual(opcodes(c, "ORDERED_LIST"), [bytes([0x23, 0x80 | 15]) + header("Order", 1, 48) + b"\x02\x01"])
        self.assertIn(bytes([0x5B, 7]) + struct.pack("<HB", 0, 11) + b"\x02\x01", opcodes(c, "DEFAULT"))
        self.assertEqual(opcodes(c, "DATE"), [bytes([0x1A, 0x80 | 14]) + header("Today", 0, 0xFFFF) + b"\x10"])
        self.assertEqual(opcodes(c, "TIME"), [bytes([0x1B, 0x80 | 14]) + header("Now", 0, 0xFFFF) + b"\x10"])
        self.assertEqual(opcodes(c, "ACTION"), [bytes([0x0C, 0x80 | 15]) + header("Go", 0, 0xFFFF) + struct.pack("<H", s("GUID=00"))])
        refs = opcodes(c, "REF")
        link_id = struct.unpack_from("<H", refs[0], 6)[0]
        self.assertNotIn(link_id, [qid for qid, _ in q.values()])  # a question id of its own
        self.assertEqual(refs, [bytes([0x0F, 0x80 | 15]) + struct.pack("<HHHHHBH", s("Again"), s(""), link_id, 0,
                                                                         0xFFFF, 0, 10004)])
        self.assertEqual(opcodes(c, "RESET_BUTTON"), [bytes([0x0D, 8]) + struct.pack("<HHH", s("Defaults"), s(""), 1)])
        # The store's default image takes the standard defaults at their offsets.
        self.assertEqual(bytes(c.stores["Setup"].defaults[4:12]), b"\x00\x00\x24\x00\x00\x00\x01\x00")
        self.assertEqual(bytes(c.stores["Setup"].defaults[48:50]), b"\x02\x01")
        self.assertEqual(bytes(c.stores["Setup"].manufacturing[4:12]), b"\x01\x00\x24\x00\x00\x00\x01\x01")

    def test_conditions_and_expressions(self):
        c = compile_source(form_items("""\
            - oneof: A
              var: Setup[0]
              options: [{text: "Off", value: 0}, {text: "On", value: 1}]
            - numeric: B
              var: Setup[1]
              nosubmitif: [{expr: "B > A + 2", error: Too big}]
              inconsistentif: [{expr: "B in [3, 5]", error: Odd}]
              warningif: [{expr: "B == A", error: Same, timeout: 5}]
              default_expr: "A * 4"
            - suppressif: A == 1
              items:
                - grayoutif: not (A != 0 or B >= 0x100) and true
                  items: [{text: C}]
            - disableif: "touint(\\"0x1F\\") % 3 == uint16(1) ? false : B <= ~A"
              items: [{text: D}]
            """))
        a, b = c.questions["A"][0], c.questions["B"][0]
        raw = c.ifr
        ref = lambda q: b"\x40\x04" + struct.pack("<H", q)
        self.assertIn(b"\x10\x84" + struct.pack("<H", c.string("Too big")) + ref(b) + ref(a) + b"\x42\x03\x02" +
                      b"\x3A\x02" + b"\x31\x02" + b"\x29\x02", raw)
        self.assertIn(b"\x11\x84" + struct.pack("<H", c.string("Odd")) + b"\x14\x0A" + struct.pack("<HHHH", b, 2, 3, 5), raw)
        self.assertIn(b"\x63\x85" + struct.pack("<HB", c.string("Same"), 5) + b"\x13\x06" + struct.pack("<HH", b, a), raw)
        self.assertIn(b"\x5B\x85" + struct.pack("<HB", 0, 8) + b"\x5A\x82" + ref(a) + b"\x42\x03\x04" + b"\x3C\x02"
                      + b"\x29\x02\x29\x02", raw)
        eq = lambda q, v: b"\x12\x06" + struct.pack("<HH", q, v)
        self.assertIn(b"\x0A\x82" + eq(a, 1) + b"\x19\x82" + eq(a, 0) + b"\x17\x02" + ref(b) + b"\x43\x04\x00\x01" +
                      b"\x32\x02" + b"\x16\x02" + b"\x17\x02" + b"\x46\x02" + b"\x15\x02", raw)
        self.assertIn(b"\x1E\x82" + b"\x4E\x04" + struct.pack("<H", c.string("0x1F")) + b"\x48\x02" + b"\x42\x03\x03" +
                      b"\x3E\x02" + b"\x43\x04\x01\x00" + b"\x2F\x02" + b"\x47\x02" + ref(b) + ref(a) + b"\x37\x02" +
                      b"\x34\x02" + b"\x50\x02", raw)


class PackageList(unittest.TestCase):
    def test_layout_languages_and_fallback(self):
        c = compile_source(form_items("- subtitle: {en-US: Hello, de-DE: Hallo}\n- text: Plain\n"))
        data = c.package_list()
        self.assertEqual(data[:16], guid("3C4E8B21-5F6A-4D19-A7C2-8E1B0D9F6A34"))
        self.assertEqual(struct.unpack_from("<I", data, 16)[0], len(data))
        at, kinds, languages = 20, [], {}
        while at < len(data):
            word = struct.unpack_from("<I", data, at)[0]
            length, kind = word & 0xFFFFFF, word >> 24
            kinds.append(kind)
            if kind == 0x04:
                header_size = struct.unpack_from("<I", data, at + 4)[0]
                code = data[at + 46:at + header_size].rstrip(b"\0").decode()
                languages[code] = data[at + header_size:at + length]
            at += length
        self.assertEqual(at, len(data))
        self.assertEqual(kinds, [0x02] + [0x04] * 9 + [0xDF])
        self.assertEqual(list(languages), forms.LANGUAGES)
        hello_de, hello_fr = languages["de-DE"], languages["fr-FR"]
        self.assertIn("Hallo\0".encode("utf-16le"), hello_de)
        self.assertIn("Hello\0".encode("utf-16le"), hello_fr)  # no French text: the English one
        self.assertIn("Plain\0".encode("utf-16le"), languages["ko-KR"])
        self.assertIn("한국어\0".encode("utf-16le"), languages["ko-KR"])  # string 1 names the language

    def test_translation_table_fills_missing_languages_only(self):
        items = "- subtitle: {en-US: Hello, de-DE: Hallo}\n- text: Plain\n- text: Plain\n"
        plain = compile_source(form_items(items))
        with tempfile.TemporaryDirectory() as d:
            Path(d, "texts.yaml").write_text("Hello: {de-DE: Tag, fr-FR: Bonjour}\nPlain: {ko-KR: 평문}\n",
                                             encoding="utf-8")
            path = Path(d, "board.yaml")
            path.write_text("translations: texts.yaml\n" + HEAD + form_items(items), encoding="utf-8")
            c = forms.compile_file(path)
            self.assertEqual(c.ifr, plain.ifr)  # same string ids
            hello = c.strings[c.string({"en-US": "Hello", "de-DE": "Hallo"})]
            self.assertEqual((hello["de-DE"], hello["fr-FR"]), ("Hallo", "Bonjour"))  # the form's own text wins
            self.assertEqual(c.strings[c.string("Plain")]["ko-KR"], "평문")
            self.assertNotIn("ja-JP", c.strings[c.string("Plain")])
            Path(d, "texts.yaml").write_text("Hello: {xx-XX: Tag}\n", encoding="utf-8")
            with self.assertRaises(forms.SourceError) as raised:
                forms.compile_file(path)
            self.assertIn("unknown language 'xx-XX'", str(raised.exception))

    def test_board_forms_compile_and_balance(self):
        c = forms.compile_file(ROOT / "refboard" / "setup" / "forms.yaml")
        ops = walk(c.ifr)
        form_ids = [struct.unpack_from("<H", raw, 2)[0] for code, raw, _ in ops if code == forms.OP["FORM"]]
        for fixed in (10001, 10003, 10004, 10009, 10010, 10013, 10015, 10017, 10018):
            self.assertIn(fixed, form_ids)
        self.assertEqual(form_ids[0], 10001)
        used = {code for code, _, _ in ops}
        for name in ("ONE_OF", "NUMERIC", "CHECKBOX", "STRING", "PASSWORD", "ORDERED_LIST", "DATE", "TIME", "ACTION",
                     "REF", "RESET_BUTTON", "TEXT", "SUBTITLE", "SUPPRESS_IF", "GRAY_OUT_IF", "NO_SUBMIT_IF",
                     "INCONSISTENT_IF", "WARNING_IF", "REFRESH", "VARSTORE", "VARSTORE_EFI", "DEFAULTSTORE"):
            self.assertIn(forms.OP[name], used, name)


class Malformed(unittest.TestCase):
    CASES = [
        # (source after the head, line of the error, words in the message)
        ("forms:\n  - form: 1\n    items:\n      - bogus: x\n", 4, "unknown item kind"),
        ("forms:\n  - form: 1\n    items:\n      - oneof: A\n        var: Setup[0]\n", 4, "needs options"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[63]\n        size: 2\n", 5,
         "runs past the end"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[0]\n      - numeric: B\n"
         "        var: Setup[0]\n", 7, "overlaps A"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Nowhere[0]\n", 5, "no store named"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Names[0]\n", 5, "name/value store"),
        ("forms:\n  - form: 1\n    items:\n      - suppressif: Missing == 1\n        items: []\n", 4,
         "no question named"),
        ("forms:\n  - form: 1\n    items:\n      - suppressif: (1 ==\n        items: []\n", 4, "ends too early"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[0]\n        min: 9\n"
         "        max: 3\n", 6, "above max"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[0]\n        default: 300\n", 6,
         "out of range"),
        ("forms:\n  - form: 1\n    items:\n      - oneof: A\n        var: Setup[0]\n        options:\n"
         "          - {text: On, value: 1}\n", 7, "quote"),
        ("forms:\n  - form: 1\n    items:\n      - goto: 77\n", 4, "not defined"),
        ("forms:\n  - form: 1\n    items: []\n  - form: 1\n    items: []\n", 4, "defined twice"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[0]\n      - checkbox: A\n"
         "        var: Setup[1]\n", 6, "used twice"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[0]\n        size: 3\n", 6,
         "size must be"),
        ("forms:\n  - form: 1\n    items:\n      - text: {fr-FR: Bonjour}\n", 4, "en-US"),
        ("forms:\n  - form: 1\n    items:\n      - numeric: A\n        var: Setup[0]\n        colour: red\n", 6,
         "unknown key"),
        ("forms:\n  - form: 1\n    items:\n      - suppressif: A in [1, 0x10000]\n        items: []\n"
         "      - numeric: A\n        var: Setup[0]\n", 4, "16-bit"),
        ("forms:\n  - form: 1\n    items:\n      - subtitle: [unclosed\n", 5, ""),
    ]

    def test_errors_name_file_and_line(self):
        head_lines = HEAD.count("\n")
        for source, line, words in self.CASES:
            with self.subTest(source=source):
                with self.assertRaises(forms.SourceError) as raised:
                    compile_source(source)
                message = str(raised.exception)
                self.assertRegex(message, rf"board\.yaml:{head_lines + line}: ")
                self.assertIn(words, message)

    def test_long_store_name_is_refused(self):
        head = HEAD + "  - {name: " + "N" * 40 + ", kind: buffer, id: 9, guid: " + FORMSET + ", size: 1}\n"
        with self.assertRaises(forms.SourceError) as raised:
            compile_source("forms: []\n", head=head)
        self.assertIn("longer than 39", str(raised.exception))

    def test_long_opcode_is_refused(self):
        long_list = ", ".join(str(v) for v in range(70))
        with self.assertRaises(forms.SourceError) as raised:
            compile_source(form_items(f"- numeric: A\n  var: Setup[0]\n- suppressif: A in [{long_list}]\n  items: []\n"))
        self.assertIn("at most 127", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
