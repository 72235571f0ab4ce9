#!/usr/bin/python3
"""forms.py SOURCE.yaml OUT.hii [OUT.h]: compiles a readable form description into an HII package list.

The package list holds the forms package (IFR) and one string package per language; OUT.h gives the driver
the question ids, string ids, store layouts and the standard defaults of each store, by name.

The description (YAML):

  package_list: GUID                      the package list's own GUID
  formset: {guid: GUID, title: TEXT, help: TEXT, class_guids: [GUID...], class: N, subclass: N}
  variables: FILE                         optional: a variable list (name, guid, size, id, kind) to take the
                                          stores' GUIDs and sizes from; path relative to the source
  translations: FILE                      optional: {English text: {fr-FR: ..., de-DE: ...}}, the other
                                          languages of texts that give only some; path relative to the source
  defaultstores: [{id: 0, name: TEXT}...]
  stores: [{name: NAME, kind: buffer|efi|name_value, id: VARSTORE_ID, guid: GUID, size: N, attributes: N}]
  strings: {Name: TEXT}                   texts the driver names (for instance to rewrite at run time)
  forms: [{form: FORM_ID, title: TEXT, modal: BOOL, rules: [{rule: N, expr: EXPR}], items: [ITEM...]}]

A TEXT is a string (English) or {en-US: ..., de-DE: ...}; a language without a text takes the English one.
An ITEM is a mapping whose first key names its kind:
  subtitle: TEXT            text: TEXT (value: TEXT)          goto: FORM_ID (prompt, help; question, formset)
  oneof | numeric | checkbox | string | password | orderedlist | date | time | action: NAME
                           with prompt, help, var, flags, default, manufacturing, options, min, max, step ...
  resetbutton: TEXT (defaultstore: N)
  suppressif | grayoutif | disableif: EXPR  with items: [ITEM...]
A question's var is STORE[OFFSET] for a buffer or EFI store and STORE.VALUE_NAME for a name/value store.
A question's default is the standard store's; the manufacturing store takes it too unless the question gives
one of its own (manufacturing: VALUE, or an option marked manufacturing).
An EXPR is infix: question names, numbers, "strings", == != < <= > >= in [..], and or not, + - * / % & | ~ << >>,
c ? a : b, true false one zero ones undefined version this, and functions (rule, touint, tostring, length ...).
Errors name the file and line.
"""
import re
import struct
import sys
import uuid
from pathlib import Path

import yaml

sys.path.insert(0, str(Path(__file__).resolve().parent))
from ifr_expressions import CONSTANTS, END, FUNCTIONS, OP, Expression, constant, op  # noqa: E402
from strings import LANGUAGES, string_package  # noqa: E402
from yaml_lines import LMap, SourceError, load_yaml  # noqa: E402

# The language names that string 1 of each package carries.
LANGUAGE_NAMES = {
    "en-US": "English", "fr-FR": "Français", "zh-cht": "繁體中文", "chs": "简体中文", "ja-JP": "日本語",
    "de-DE": "Deutsch", "es-ES": "Español", "ru-RU": "Русский", "ko-KR": "한국어",
}
LANGUAGE_NAME_ID = 1
FIRST_STRING_ID = 2

PLATFORM_SETUP_CLASS = "93039971-8545-4B04-B45E-32EB8326040E"
# The extension GUID of the classic class, subclass and label opcodes.
CLASSIC_EXTENSION_GUID = "0F0B1735-87A0-4193-B266-538C38AF48CE"
EXT_CLASS, EXT_SUBCLASS = 3, 4
NO_STORAGE_OFFSET = 0xFFFF
NO_STORE = 0


# Value types of ONE_OF_OPTION and DEFAULT.
TYPE_NUM = {1: 0, 2: 1, 4: 2, 8: 3}
TYPE_BOOLEAN, TYPE_TIME, TYPE_DATE, TYPE_STRING, TYPE_OTHER, TYPE_BUFFER = 4, 5, 6, 7, 8, 11

QUESTION_FLAGS = {"read-only": 0x01, "callback": 0x04, "interactive": 0x04, "reset-required": 0x10,
                  "rest-style": 0x20, "reconnect-required": 0x40, "options-only": 0x80}
OPTION_DEFAULT, OPTION_DEFAULT_MFG = 0x10, 0x20
CHECKBOX_DEFAULT, CHECKBOX_DEFAULT_MFG = 0x01, 0x02
NUMERIC_DISPLAY = {"signed": 0x00, "decimal": 0x10, "hex": 0x20}
STRING_MULTI_LINE = 0x01
ORDERED_UNIQUE, ORDERED_NO_EMPTY = 0x01, 0x02
DATE_FIELDS = {"year": 0x01, "month": 0x02, "day": 0x04}
TIME_FIELDS = {"hour": 0x01, "minute": 0x02, "second": 0x04}
DATETIME_STORAGE = {"variable": 0x00, "clock": 0x10, "wakeup": 0x20}
STANDARD_STORE, MANUFACTURING_STORE = 0, 1
STORE_KINDS = ("buffer", "efi", "name_value")
DEFAULT_EFI_ATTRIBUTES = 0x07
QUESTION_KINDS = ("oneof", "numeric", "checkbox", "string", "password", "orderedlist", "date", "time", "action")
CONDITION_KINDS = {"suppressif": "SUPPRESS_IF", "grayoutif": "GRAY_OUT_IF", "disableif": "DISABLE_IF"}
FIRST_AUTO_QUESTION_ID = 0x1000
# A variable name and its terminator fill at most 40 UCS-2 characters in the setup data's variable records.
MAX_STORE_NAME = 39


# ---- The compiler -------------------------------------------------------------------------------------------

def guid_bytes(text):
    return uuid.UUID(str(text)).bytes_le


class Store:
    def __init__(self, name, kind, varstore_id, guid, size, attributes):
        self.name, self.kind, self.id, self.guid, self.size = name, kind, varstore_id, guid, size
        self.attributes = attributes
        self.defaults = bytearray(size) if kind != "name_value" else None
        self.manufacturing = bytearray(size) if kind != "name_value" else None
        self.fields = {}  # field name -> (offset, width)
        self.used = {}  # byte offset -> question name


class Compiler:
    def __init__(self, path):
        self.path = Path(path)
        self.strings = {}  # id -> {language: text}
        self.string_ids = {}  # frozen texts -> id
        self.named_strings = {}
        self.stores = {}
        self.questions = {}  # name -> (question id, line)
        self.pending_questions = {}
        self.next_question_id = FIRST_AUTO_QUESTION_ID
        self.form_ids = set()
        self.line = 0
        self.goto_targets = []  # (form id, line): checked once every form is known
        self.goto_ids = set()
        self.strings[LANGUAGE_NAME_ID] = dict(LANGUAGE_NAMES)
        self.translations = {}  # English text -> {language: text}

    def fail(self, message, line=None):
        raise SourceError(f"{self.path}:{line or self.line}: {message}")

    # -- values --

    def string(self, text, line=None):
        if isinstance(text, dict) and list(text) == ["string"]:
            if text["string"] not in self.named_strings:
                self.fail(f"no string named {text['string']!r} under strings", line)
            return self.named_strings[text["string"]]
        if isinstance(text, dict):
            if "en-US" not in text:
                self.fail("a text needs its en-US form", line)
            unknown = [k for k in text if k not in LANGUAGES]
            if unknown:
                self.fail(f"unknown language {unknown[0]!r}", line)
            texts = {k: self.plain_text(v, line) for k, v in text.items()}
        else:
            texts = {"en-US": self.plain_text(text, line)}
        # The key is the text as written, so that the translation table changes no string id.
        key = tuple(sorted(texts.items()))
        if key not in self.string_ids:
            sid = FIRST_STRING_ID + len(self.string_ids)
            self.string_ids[key] = sid
            for language, translated in self.translations.get(texts["en-US"], {}).items():
                texts.setdefault(language, translated)
            self.strings[sid] = texts
        return self.string_ids[key]

    def plain_text(self, value, line):
        if isinstance(value, bool) or value is None or isinstance(value, (dict, list)):
            self.fail(f"a text must be a string (quote {value!r})", line)
        return str(value)

    def integer(self, value, what, line=None, low=0, high=(1 << 64) - 1):
        if isinstance(value, bool) or not isinstance(value, int):
            if isinstance(value, str):
                try:
                    value = int(value, 0)
                except ValueError:
                    self.fail(f"{what} must be a number, not {value!r}", line)
            else:
                self.fail(f"{what} must be a number, not {value!r}", line)
        if not low <= value <= high:
            self.fail(f"{what} {value} is out of range {low}..{high}", line)
        return value

    def guid(self, value, what, line=None):
        try:
            return guid_bytes(value)
        except (ValueError, TypeError):
            self.fail(f"{what} is not a GUID: {value!r}", line)

    def mapping(self, value, what, line=None):
        if not isinstance(value, dict):
            self.fail(f"{what} must be a mapping", line)
        return value

    def listing(self, value, what, line=None):
        if not isinstance(value, list):
            self.fail(f"{what} must be a list", line)
        return value

    def check_keys(self, m, allowed, what):
        for key in m:
            if key not in allowed:
                self.fail(f"unknown key {key!r} in {what}", m.at(key))

    def expression(self, text, line):
        self.line = line
        if isinstance(text, bool):
            text = "true" if text else "false"
        try:
            return Expression(text, self).compile()
        except ValueError as e:
            self.fail(f"expression {text!r}: {e}", line)

    def question_id(self, name):
        if name in self.questions:
            return self.questions[name][0]
        if name in self.pending_questions:
            return self.pending_questions[name]
        raise ValueError(f"no question named {name!r}")

    # -- top level --

    def compile(self, source):
        top = self.mapping(source, "the description", 1)
        self.check_keys(top, ("package_list", "formset", "variables", "translations", "defaultstores", "stores", "strings",
                                "forms"),
                        "the description")
        for key in ("package_list", "formset", "forms"):
            if key not in top:
                self.fail(f"missing {key!r}", top.line)
        self.package_guid = self.guid(top["package_list"], "package_list", top.at("package_list"))
        self.variables = self.read_variables(top) if "variables" in top else {}
        if "translations" in top:
            self.translations = self.read_translations(top)
        formset = self.mapping(top["formset"], "formset", top.at("formset"))
        self.check_keys(formset, ("guid", "title", "help", "class_guids", "class", "subclass"), "formset")
        self.formset_guid = self.guid(formset.get("guid"), "formset guid", formset.line)
        forms = self.listing(top["forms"], "forms", top.at("forms"))
        self.collect_question_names(forms)

        body = b""
        classes = formset.get("class_guids", [PLATFORM_SETUP_CLASS])
        classes = self.listing(classes, "class_guids", formset.at("class_guids"))
        if not 1 <= len(classes) <= 3:
            self.fail("a form set has one to three class GUIDs", formset.at("class_guids"))
        for key, ext in (("class", EXT_CLASS), ("subclass", EXT_SUBCLASS)):
            if key in formset:
                value = self.integer(formset[key], key, formset.at(key), high=0xFFFF)
                body += op("GUID", guid_bytes(CLASSIC_EXTENSION_GUID) + struct.pack("<BH", ext, value))
        for store in self.listing(top.get("defaultstores", []), "defaultstores", top.at("defaultstores")):
            body += self.defaultstore(store)
        for store in self.listing(top.get("stores", []), "stores", top.at("stores")):
            body += self.store(store)
        for name, text in self.mapping(top.get("strings", LMap()), "strings", top.at("strings")).items():
            # A named string gets an id of its own: the driver rewrites it, and no other text may change along.
            self.string(text, top["strings"].at(name))
            sid = FIRST_STRING_ID + len(self.string_ids)
            self.string_ids[("named", name)] = sid
            self.strings[sid] = dict(self.strings[self.string(text, top["strings"].at(name))])
            self.named_strings[name] = sid
        for form in forms:
            body += self.form(form)
        title = self.string(formset.get("title", "Setup"), formset.at("title"))
        help_ = self.string(formset.get("help", ""), formset.at("help"))
        head = op("FORM_SET", self.formset_guid + struct.pack("<HHB", title, help_, len(classes)) +
                  b"".join(self.guid(c, "class GUID", formset.at("class_guids")) for c in classes), scope=True)
        self.ifr = head + body + END
        return self

    def read_translations(self, top):
        path = self.path.parent / str(top["translations"])
        if not path.exists():
            self.fail(f"translation table {path} is missing", top.at("translations"))
        saved, self.path = self.path, path
        table = self.mapping(load_yaml(path), "the translation table", 1)
        translations = {}
        for english, texts in table.items():
            line = table.at(english)
            texts = self.mapping(texts, "a translation", line)
            for language, text in texts.items():
                if language not in LANGUAGES or language == "en-US":
                    self.fail(f"unknown language {language!r}", line)
            translations[self.plain_text(english, line)] = {k: self.plain_text(v, line) for k, v in texts.items()}
        self.path = saved
        return translations

    def read_variables(self, top):
        path = self.path.parent / str(top["variables"])
        if not path.exists():
            self.fail(f"variable list {path} is missing", top.at("variables"))
        saved, self.path = self.path, path
        listing = load_yaml(path)
        variables = {}
        entries = listing.get("variables", []) if isinstance(listing, dict) else listing
        for entry in self.listing(entries, "variables", getattr(entries, "line", 1)):
            entry = self.mapping(entry, "a variable", getattr(entry, "line", 1))
            if "name" not in entry:
                continue  # an unused slot
            if "guid" not in entry:
                self.fail("a variable needs a guid", entry.line)
            variables[entry["name"]] = entry
        self.path = saved
        return variables

    def collect_question_names(self, forms):
        """Question names are known before any expression is compiled, so conditions may look ahead."""
        given = set()

        def walk(items):
            for item in items if isinstance(items, list) else []:
                if not isinstance(item, dict) or not item:
                    continue
                kind = next(iter(item))
                if kind in QUESTION_KINDS:
                    if "id" in item:
                        given.add(self.integer(item["id"], "question id", item.at("id"), 1, 0xFFFF))
                walk(item.get("items"))

        for form in forms if isinstance(forms, list) else []:
            if isinstance(form, dict):
                walk(form.get("items"))

        def assign(items):
            for item in items if isinstance(items, list) else []:
                if not isinstance(item, dict) or not item:
                    continue
                kind = next(iter(item))
                if kind in QUESTION_KINDS:
                    name = item[kind]
                    if not isinstance(name, str) or not re.fullmatch(r"[A-Za-z_]\w*", name):
                        self.fail(f"a {kind} needs a name (letters, digits, _), not {name!r}", item.line)
                    if name in self.pending_questions or name in CONSTANTS or name in FUNCTIONS:
                        self.fail(f"question name {name!r} used twice or reserved", item.line)
                    if "id" in item:
                        qid = self.integer(item["id"], "question id", item.at("id"), 1, 0xFFFF)
                    else:
                        while self.next_question_id in given:
                            self.next_question_id += 1
                        qid = self.next_question_id
                        self.next_question_id += 1
                    if qid in self.pending_questions.values():
                        self.fail(f"question id {qid:#x} used twice", item.at("id"))
                    self.pending_questions[name] = qid
                assign(item.get("items"))

        for form in forms if isinstance(forms, list) else []:
            if isinstance(form, dict):
                assign(form.get("items"))

    def defaultstore(self, entry):
        entry = self.mapping(entry, "a default store")
        self.check_keys(entry, ("id", "name"), "a default store")
        sid = self.integer(entry.get("id"), "default store id", entry.line, high=0xFFFF)
        return op("DEFAULTSTORE", struct.pack("<HH", self.string(entry.get("name", f"Store {sid}"), entry.line), sid))

    def store(self, entry):
        entry = self.mapping(entry, "a store")
        self.check_keys(entry, ("name", "kind", "id", "guid", "size", "attributes", "memory"), "a store")
        name = entry.get("name")
        if not isinstance(name, str) or not re.fullmatch(r"[A-Za-z_]\w*", name):
            self.fail(f"a store needs a name (letters, digits, _), not {name!r}", entry.line)
        if name in self.stores:
            self.fail(f"store {name} declared twice", entry.line)
        if len(name) > MAX_STORE_NAME:
            self.fail(f"store name {name} is longer than {MAX_STORE_NAME} characters", entry.line)
        known = self.variables.get(name, {})
        flags = known.get("flags", []) or []
        listed_kind = "efi" if "efi_store" in flags else "name_value" if "name_value" in flags else "buffer"
        kind = entry.get("kind", listed_kind)
        if kind not in STORE_KINDS:
            self.fail(f"store kind must be one of {', '.join(STORE_KINDS)}", entry.at("kind"))
        if known and kind != listed_kind:
            self.fail(f"store {name} is a {listed_kind} store in the variable list", entry.at("kind"))
        if "id" not in entry and not known.get("store_id"):
            self.fail(f"store {name} needs an id (the variable list gives none)", entry.line)
        varstore_id = self.integer(entry.get("id", known.get("store_id")), "store id", entry.at("id"), 1, 0xFFFF)
        if known.get("store_id") and varstore_id != known["store_id"]:
            self.fail(f"store id {varstore_id:#x} differs from the variable list's {known['store_id']:#x}",
                      entry.at("id"))
        if any(s.id == varstore_id for s in self.stores.values()):
            self.fail(f"store id {varstore_id} used twice", entry.at("id"))
        guid_text = entry.get("guid", known.get("guid"))
        if guid_text is None:
            self.fail(f"store {name} has no guid (and the variable list does not name it)", entry.line)
        guid = self.guid(guid_text, "store guid", entry.at("guid"))
        size = 0
        if kind != "name_value":
            size = self.integer(entry.get("size", known.get("size") or None), "store size", entry.at("size"), 1, 0xFFFF)
        attributes = self.integer(entry.get("attributes", known.get("attributes", DEFAULT_EFI_ATTRIBUTES)),
                                  "attributes", entry.at("attributes"), high=0xFFFFFFFF)
        self.stores[name] = store = Store(name, kind, varstore_id, guid, size, attributes)
        store.in_memory = bool(entry.get("memory", False))
        self.line = entry.line
        try:
            if kind == "buffer":
                return op("VARSTORE", guid + struct.pack("<HH", varstore_id, size) + name.encode() + b"\0")
            if kind == "efi":
                return op("VARSTORE_EFI", struct.pack("<H", varstore_id) + guid +
                          struct.pack("<IH", attributes, size) + name.encode() + b"\0")
            return op("VARSTORE_NAME_VALUE", struct.pack("<H", varstore_id) + guid)
        except ValueError as e:
            self.fail(str(e))

    def form(self, form):
        form = self.mapping(form, "a form")
        self.check_keys(form, ("form", "title", "items", "modal", "rules"), "a form")
        form_id = self.integer(form.get("form"), "form id", form.line, 1, 0xFFFF)
        if form_id in self.form_ids:
            self.fail(f"form {form_id} defined twice", form.line)
        self.form_ids.add(form_id)
        body = b""
        if form.get("modal"):
            body += op("MODAL_TAG")
        for rule in self.listing(form.get("rules", []), "rules", form.at("rules")):
            rule = self.mapping(rule, "a rule")
            number = self.integer(rule.get("rule"), "rule id", rule.line, high=0xFF)
            body += op("RULE", bytes([number]), scope=True) + self.expression(rule.get("expr"), rule.at("expr")) + END
        body += self.items(form.get("items", []), form.at("items"))
        title = self.string(form.get("title", ""), form.at("title"))
        return op("FORM", struct.pack("<HH", form_id, title), scope=True) + body + END

    def items(self, items, line):
        out = b""
        items = self.listing(items, "items", line)
        for index, item in enumerate(items):
            item_line = items.lines[index] if index < len(items.lines) else line
            if not isinstance(item, dict) or not item:
                self.fail("an item must be a mapping whose first key names its kind", item_line)
            self.line = item.line
            out += self.item(item)
        return out

    def item(self, item):
        kind = next(iter(item))
        if kind in CONDITION_KINDS:
            self.check_keys(item, (kind, "items"), kind)
            expr = self.expression(item[kind], item.at(kind))
            return op(CONDITION_KINDS[kind], scope=True) + expr + self.items(item.get("items", []), item.line) + END
        if kind == "subtitle":
            self.check_keys(item, ("subtitle", "help", "flags"), "a subtitle")
            return op("SUBTITLE", struct.pack("<HHB", self.string(item["subtitle"], item.line),
                                              self.string(item.get("help", ""), item.line), 0), scope=True) + END
        if kind == "text":
            self.check_keys(item, ("text", "help", "value"), "a text")
            return op("TEXT", struct.pack("<HHH", self.string(item["text"], item.line),
                                          self.string(item.get("help", ""), item.at("help")),
                                          self.string(item.get("value", ""), item.at("value"))))
        if kind == "goto":
            return self.goto(item)
        if kind == "resetbutton":
            self.check_keys(item, ("resetbutton", "help", "defaultstore"), "a reset button")
            store = self.integer(item.get("defaultstore", STANDARD_STORE), "defaultstore", item.line, high=0xFFFF)
            return op("RESET_BUTTON", struct.pack("<HHH", self.string(item["resetbutton"], item.line),
                                                  self.string(item.get("help", ""), item.line), store))
        if kind in QUESTION_KINDS:
            return self.question(kind, item)
        self.fail(f"unknown item kind {kind!r}", item.line)

    # -- questions --

    COMMON = ("prompt", "help", "var", "flags", "id", "refresh", "refresh_id", "locked", "nosubmitif",
              "inconsistentif", "warningif", "default", "manufacturing", "default_expr")
    EXTRA = {
        "oneof": ("size", "options"), "numeric": ("size", "min", "max", "step", "display"),
        "checkbox": (), "string": ("min", "max", "multiline"), "password": ("min", "max"),
        "orderedlist": ("size", "containers", "options", "unique", "no_empty"),
        "date": ("storage", "hide"), "time": ("storage", "hide"), "action": ("config",),
    }

    def header(self, item, kind, width):
        """The question header (prompt, help, id, store, offset, flags) and the store entry it names."""
        qid = self.pending_questions[item[kind]]
        self.questions[item[kind]] = (qid, item.line)
        prompt = self.string(item.get("prompt", item[kind]), item.at("prompt"))
        help_ = self.string(item.get("help", ""), item.at("help"))
        flags = 0
        for name in self.listing(item.get("flags", []), "flags", item.at("flags")):
            if name not in QUESTION_FLAGS:
                self.fail(f"unknown question flag {name!r} (one of {', '.join(QUESTION_FLAGS)})", item.at("flags"))
            flags |= QUESTION_FLAGS[name]
        store, info, offset = None, NO_STORAGE_OFFSET, None
        if "var" in item:
            store, info, offset = self.variable(item["var"], width, item[kind], item.at("var"))
        return struct.pack("<HHHHHB", prompt, help_, qid, store.id if store else NO_STORE, info, flags), store, offset

    def variable(self, text, width, question, line):
        m = re.fullmatch(r"\s*([A-Za-z_]\w*)\s*(?:\[\s*(0[xX][0-9A-Fa-f]+|\d+)\s*\]|\.\s*([A-Za-z_]\w*))\s*", str(text))
        if not m:
            self.fail(f"var must be STORE[OFFSET] or STORE.NAME, not {text!r}", line)
        store = self.stores.get(m[1])
        if store is None:
            self.fail(f"no store named {m[1]!r}", line)
        if store.kind == "name_value":
            if m[3] is None:
                self.fail(f"{m[1]} is a name/value store: write {m[1]}.ValueName", line)
            return store, self.string(m[3], line), None
        if m[2] is None:
            self.fail(f"{m[1]} is a buffer store: write {m[1]}[offset]", line)
        offset = int(m[2], 0)
        if width is None:
            self.fail("this question has no storage width", line)
        if offset + width > store.size:
            self.fail(f"{question} at {offset} with {width} bytes runs past the end of {store.name} "
                      f"({store.size} bytes)", line)
        for byte in range(offset, offset + width):
            if byte in store.used:
                self.fail(f"{question} overlaps {store.used[byte]} in {store.name} at byte {byte}", line)
            store.used[byte] = question
        store.fields[question] = (offset, width)
        return store, offset, offset

    def size(self, item, default=1):
        size = self.integer(item.get("size", default), "size", item.at("size"))
        if size not in TYPE_NUM:
            self.fail("size must be 1, 2, 4 or 8", item.at("size"))
        return size

    def question(self, kind, item):
        self.check_keys(item, (kind,) + self.COMMON + self.EXTRA[kind], f"a {kind}")
        return getattr(self, "q_" + kind)(item, kind)

    def scope_extras(self, item, kind):
        """The opcodes that any question may hold in its scope."""
        out = b""
        if item.get("locked"):
            out += op("LOCKED")
        if "refresh" in item:
            out += op("REFRESH", bytes([self.integer(item["refresh"], "refresh", item.at("refresh"), 0, 0xFF)]))
        if "refresh_id" in item:
            out += op("REFRESH_ID", self.guid(item["refresh_id"], "refresh_id", item.at("refresh_id")))
        for key, name in (("nosubmitif", "NO_SUBMIT_IF"), ("inconsistentif", "INCONSISTENT_IF"),
                          ("warningif", "WARNING_IF")):
            for check in self.listing(item.get(key, []), key, item.at(key)):
                check = self.mapping(check, key, item.at(key))
                self.check_keys(check, ("expr", "error", "timeout"), key)
                if "expr" not in check or "error" not in check:
                    self.fail(f"{key} needs expr and error", check.line)
                message = self.string(check["error"], check.at("error"))
                payload = struct.pack("<H", message)
                if name == "WARNING_IF":
                    payload += bytes([self.integer(check.get("timeout", 0), "timeout", check.line, high=0xFF)])
                out += op(name, payload, scope=True) + self.expression(check["expr"], check.at("expr")) + END
        if "default_expr" in item:
            out += (op("DEFAULT", struct.pack("<HB", STANDARD_STORE, TYPE_OTHER), scope=True) +
                    op("VALUE", scope=True) + self.expression(item["default_expr"], item.at("default_expr")) + END + END)
        return out

    def store_defaults(self, store, offset, width, value, stores=(STANDARD_STORE, MANUFACTURING_STORE)):
        if store is not None and store.defaults is not None and offset is not None:
            for default_id in stores:
                image = store.defaults if default_id == STANDARD_STORE else store.manufacturing
                image[offset:offset + width] = value[:width].ljust(width, b"\0")

    @staticmethod
    def both_stores(type_code, data):
        """DEFAULT opcodes that give the same value to the standard and the manufacturing store."""
        return b"".join(op("DEFAULT", struct.pack("<HB", default_id, type_code) + data)
                        for default_id in (STANDARD_STORE, MANUFACTURING_STORE))

    def numeric_defaults(self, item, size, store, offset, signed=False):
        """DEFAULT opcodes for the standard and manufacturing stores; without a manufacturing value of its
        own, the manufacturing store takes the standard one."""
        out = b""
        low = -(1 << (8 * size - 1)) if signed else 0
        high = (1 << (8 * size - 1)) - 1 if signed else (1 << (8 * size)) - 1
        values = {}
        for key, default_id in (("default", STANDARD_STORE), ("manufacturing", MANUFACTURING_STORE)):
            if key in item:
                values[default_id] = self.integer(item[key], key, item.at(key), low, high) % (1 << (8 * size))
        if STANDARD_STORE in values:
            values.setdefault(MANUFACTURING_STORE, values[STANDARD_STORE])
        for default_id, value in sorted(values.items()):
            data = value.to_bytes(size, "little")
            out += op("DEFAULT", struct.pack("<HB", default_id, TYPE_NUM[size]) + data)
            self.store_defaults(store, offset, size, data, (default_id,))
        return out

    def q_numeric(self, item, kind):
        size = self.size(item)
        header, store, offset = self.header(item, kind, size)
        display = item.get("display", "decimal")
        if display not in NUMERIC_DISPLAY:
            self.fail(f"display must be one of {', '.join(NUMERIC_DISPLAY)}", item.at("display"))
        signed = display == "signed"
        bits = 8 * size
        low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)
        minimum = self.integer(item.get("min", low if signed else 0), "min", item.at("min"), low, high)
        maximum = self.integer(item.get("max", high), "max", item.at("max"), low, high)
        step = self.integer(item.get("step", 0), "step", item.at("step"), 0, (1 << bits) - 1)
        if minimum > maximum:
            self.fail(f"min {minimum} is above max {maximum}", item.at("min"))
        for key in ("default", "manufacturing"):
            if key in item and not minimum <= self.integer(item[key], key, item.at(key), low, high) <= maximum:
                self.fail(f"{key} {item[key]} lies outside {minimum}..{maximum}", item.at(key))
        fmt = {1: "B", 2: "H", 4: "I", 8: "Q"}[size]
        data = struct.pack("<" + fmt * 3, minimum % (1 << bits), maximum % (1 << bits), step)
        flags = TYPE_NUM[size] | NUMERIC_DISPLAY[display]
        return (op("NUMERIC", header + bytes([flags]) + data, scope=True) +
                self.numeric_defaults(item, size, store, offset, signed) + self.scope_extras(item, kind) + END)

    def options(self, item, size, key="options"):
        """ONE_OF_OPTION opcodes; an option may carry its own suppressif."""
        out, values = b"", []
        options = self.listing(item.get(key, []), key, item.at(key))
        if not options:
            self.fail(f"a {next(iter(item))} needs options", item.line)
        marked = [self.marks(o) for o in options]
        # Without a manufacturing option of its own, the manufacturing store takes the standard option.
        if not any("manufacturing" in m for m in marked):
            marked = [m + ["manufacturing"] if "standard" in m else m for m in marked]
        for option, marks in zip(options, marked):
            option = self.mapping(option, "an option", item.at(key))
            self.check_keys(option, ("text", "value", "default", "suppressif"), "an option")
            if "text" not in option or "value" not in option:
                self.fail("an option needs text and value", option.line)
            value = self.integer(option["value"], "option value", option.at("value"), high=(1 << (8 * size)) - 1)
            if value in values:
                self.fail(f"option value {value} given twice", option.at("value"))
            values.append(value)
            flags = 0
            for mark in marks:
                flags |= OPTION_DEFAULT if mark == "standard" else OPTION_DEFAULT_MFG
            body = op("ONE_OF_OPTION", struct.pack("<HBB", self.string(option["text"], option.at("text")), flags,
                                                   TYPE_NUM[size]) + value.to_bytes(size, "little"))
            if "suppressif" in option:
                body = (op("SUPPRESS_IF", scope=True) + self.expression(option["suppressif"], option.at("suppressif")) +
                        body + END)
            out += body
        return out, values

    def marks(self, option):
        if not isinstance(option, dict):
            return []
        marks = option.get("default", [])
        marks = [marks] if isinstance(marks, str) else marks
        for mark in self.listing(marks, "default", option.at("default")):
            if mark not in ("standard", "manufacturing"):
                self.fail("an option's default is standard and/or manufacturing", option.at("default"))
        return list(marks)

    def q_oneof(self, item, kind):
        size = self.size(item)
        header, store, offset = self.header(item, kind, size)
        options, values = self.options(item, size)
        marked = [self.marks(o) for o in item["options"]]
        standard = [o for o, m in zip(item["options"], marked) if "standard" in m]
        manufacturing = [o for o, m in zip(item["options"], marked) if "manufacturing" in m] or standard
        if len(standard) > 1 or len(manufacturing) > 1:
            self.fail("a one-of has at most one default option per store", item.line)
        for chosen, default_id in ((standard, STANDARD_STORE), (manufacturing, MANUFACTURING_STORE)):
            if chosen:
                data = int(chosen[0]["value"]).to_bytes(size, "little")
                self.store_defaults(store, offset, size, data, (default_id,))
        for key in ("default", "manufacturing"):
            if key in item and self.integer(item[key], key, item.at(key)) not in values:
                self.fail(f"{key} {item[key]} is not one of the option values", item.at(key))
        fmt = {1: "B", 2: "H", 4: "I", 8: "Q"}[size]
        data = struct.pack("<" + fmt * 3, min(values), max(values), 0)
        return (op("ONE_OF", header + bytes([TYPE_NUM[size]]) + data, scope=True) + options +
                self.numeric_defaults(item, size, store, offset) + self.scope_extras(item, kind) + END)

    def q_checkbox(self, item, kind):
        header, store, offset = self.header(item, kind, 1)
        values = {}
        for key, default_id in (("default", STANDARD_STORE), ("manufacturing", MANUFACTURING_STORE)):
            if key in item:
                if not isinstance(item[key], bool):
                    self.fail(f"a checkbox's {key} is true or false", item.at(key))
                values[default_id] = item[key]
        if STANDARD_STORE in values:
            values.setdefault(MANUFACTURING_STORE, values[STANDARD_STORE])
        flags, explicit = 0, b""
        for default_id, on in values.items():
            self.store_defaults(store, offset, 1, b"\x01" if on else b"\x00", (default_id,))
            if on:
                flags |= CHECKBOX_DEFAULT if default_id == STANDARD_STORE else CHECKBOX_DEFAULT_MFG
            else:
                # The flags can only say "on". A store given "off" gets a DEFAULT of its own, or a reader
                # may take another store's "on" for it.
                explicit += op("DEFAULT", struct.pack("<HBB", default_id, TYPE_BOOLEAN, 0))
        extras = self.scope_extras(self.without(item, "default", "manufacturing"), kind)
        return op("CHECKBOX", header + bytes([flags]), scope=True) + explicit + extras + END

    def without(self, item, *keys):
        copy = LMap()
        copy.line, copy.lines = item.line, item.lines
        for k, v in item.items():
            if k not in keys:
                copy[k] = v
        return copy

    def q_string(self, item, kind):
        maximum = self.integer(item.get("max", 32), "max", item.at("max"), 1, 0xFF)
        minimum = self.integer(item.get("min", 0), "min", item.at("min"), 0, maximum)
        header, store, offset = self.header(item, kind, 2 * maximum)
        out = op("STRING", header + struct.pack("<BBB", minimum, maximum,
                                                STRING_MULTI_LINE if item.get("multiline") else 0), scope=True)
        if "default" in item:
            text = self.plain_text(item["default"], item.at("default"))
            if len(text) > maximum:
                self.fail(f"default text is longer than max {maximum}", item.at("default"))
            out += self.both_stores(TYPE_STRING, struct.pack("<H", self.string(text, item.at("default"))))
            self.store_defaults(store, offset, 2 * maximum, text.encode("utf-16le"))
        return out + self.scope_extras(self.without(item, "default"), kind) + END

    def q_password(self, item, kind):
        if "default" in item or "manufacturing" in item:
            self.fail("a password has no default", item.line)
        maximum = self.integer(item.get("max", 20), "max", item.at("max"), 1, 0xFFFF)
        minimum = self.integer(item.get("min", 0), "min", item.at("min"), 0, maximum)
        header, _, _ = self.header(item, kind, 2 * maximum)
        return op("PASSWORD", header + struct.pack("<HH", minimum, maximum), scope=True) + self.scope_extras(item, kind) + END

    def q_orderedlist(self, item, kind):
        size = self.size(item)
        containers = self.integer(item.get("containers", len(item.get("options") or [])), "containers",
                                  item.at("containers"), 1, 0xFF)
        header, store, offset = self.header(item, kind, size * containers)
        options, values = self.options(item, size)
        flags = (ORDERED_UNIQUE if item.get("unique", True) else 0) | (ORDERED_NO_EMPTY if item.get("no_empty") else 0)
        out = op("ORDERED_LIST", header + struct.pack("<BB", containers, flags), scope=True) + options
        if "default" in item:
            order = self.listing(item["default"], "default", item.at("default"))
            if len(order) > containers or any(v not in values for v in order):
                self.fail("an ordered list's default lists option values, at most one per container", item.at("default"))
            data = b"".join(int(v).to_bytes(size, "little") for v in order).ljust(size * containers, b"\0")
            out += self.both_stores(TYPE_BUFFER, data)
            self.store_defaults(store, offset, size * containers, data)
        return out + self.scope_extras(self.without(item, "default"), kind) + END

    def q_date(self, item, kind):
        return self.date_time(item, kind, "DATE", DATE_FIELDS, 4, TYPE_DATE)

    def q_time(self, item, kind):
        return self.date_time(item, kind, "TIME", TIME_FIELDS, 3, TYPE_TIME)

    def date_time(self, item, kind, name, fields, width, value_type):
        storage = item.get("storage", "variable" if "var" in item else "clock")
        if storage not in DATETIME_STORAGE:
            self.fail(f"storage must be one of {', '.join(DATETIME_STORAGE)}", item.at("storage"))
        if (storage == "variable") != ("var" in item):
            self.fail(f"a {kind} in a variable names its var; one on the clock has none", item.line)
        header, store, offset = self.header(item, kind, width)
        flags = DATETIME_STORAGE[storage]
        for field in self.listing(item.get("hide", []), "hide", item.at("hide")):
            if field not in fields:
                self.fail(f"hide names {', '.join(fields)}", item.at("hide"))
            flags |= fields[field]
        out = op(name, header + bytes([flags]), scope=True)
        if "default" in item:
            parts = [int(p) for p in re.split(r"[-:]", str(item["default"]))]
            if len(parts) != 3:
                self.fail(f"a {kind} default is written {'YYYY-MM-DD' if kind == 'date' else 'HH:MM:SS'}",
                          item.at("default"))
            data = struct.pack("<HBB", *parts) if kind == "date" else bytes(parts)
            out += self.both_stores(value_type, data)
            self.store_defaults(store, offset, width, data)
        return out + self.scope_extras(self.without(item, "default"), kind) + END

    def q_action(self, item, kind):
        header, _, _ = self.header(item, kind, None)
        payload = header
        if "config" in item:
            payload += struct.pack("<H", self.string(item["config"], item.at("config")))
        return op("ACTION", payload, scope=True) + self.scope_extras(item, kind) + END

    def goto(self, item):
        self.check_keys(item, ("goto", "prompt", "help", "flags", "question", "formset", "id"), "a goto")
        form_id = self.integer(item["goto"], "goto form", item.line, 0, 0xFFFF)
        if "formset" not in item:  # a form of another form set is found at run time, when it is there
            self.goto_targets.append((form_id, item.line))
        prompt = self.string(item.get("prompt", ""), item.at("prompt"))
        help_ = self.string(item.get("help", ""), item.at("help"))
        flags = 0
        for name in self.listing(item.get("flags", []), "flags", item.at("flags")):
            if name not in QUESTION_FLAGS:
                self.fail(f"unknown question flag {name!r}", item.at("flags"))
            flags |= QUESTION_FLAGS[name]
        if "id" in item:
            qid = self.integer(item["id"], "question id", item.at("id"), 1, 0xFFFF)
            if qid in self.pending_questions.values() or qid in self.goto_ids:
                self.fail(f"question id {qid:#x} used twice", item.at("id"))
        else:
            # A link is a question too: browsers tell questions apart by their ids.
            while self.next_question_id in self.pending_questions.values() or self.next_question_id in self.goto_ids:
                self.next_question_id += 1
            qid = self.next_question_id
        self.goto_ids.add(qid)
        payload = struct.pack("<HHHHHBH", prompt, help_, qid, NO_STORE, NO_STORAGE_OFFSET, flags, form_id)
        if "question" in item or "formset" in item:
            payload += struct.pack("<H", self.integer(item.get("question", 0), "question", item.at("question"),
                                                      0, 0xFFFF))
        if "formset" in item:
            payload += self.guid(item["formset"], "formset", item.at("formset"))
        return op("REF", payload, scope=True) + END

    # -- output --

    def package_list(self):
        forms = self.ifr
        packages = struct.pack("<I", (len(forms) + 4) | 0x02 << 24) + forms
        for language in LANGUAGES:
            texts = {sid: t.get(language, t["en-US"]) for sid, t in self.strings.items()}
            packages += string_package(language, texts)
        packages += struct.pack("<I", 4 | 0xDF << 24)
        return self.package_guid + struct.pack("<I", 20 + len(packages)) + packages

    def header_file(self, namespace):
        def ident(name):
            return "k" + name[0].upper() + name[1:]

        lines = [f"// Generated from {self.path.name}: the ids, stores and defaults of the board's forms.",
                 "#pragma once", "#include <cstdint>", "", "#include \"platform/uefi/base.h\"", "",
                 f"namespace {namespace} {{", "",
                 f"inline constexpr efi::Guid kFormsetGuid = efi::MakeGuid(\"{uuid.UUID(bytes_le=self.formset_guid)}\");",
                 f"inline constexpr efi::Guid kPackageListGuid = "
                 f"efi::MakeGuid(\"{uuid.UUID(bytes_le=self.package_guid)}\");", "",
                 "namespace question {"]
        lines += [f"inline constexpr uint16_t {ident(n)} = {qid:#06x};"
                  for n, (qid, _) in sorted(self.questions.items(), key=lambda q: q[1][0])]
        lines += ["}  // namespace question", "", "namespace string {"]
        lines += [f"inline constexpr uint16_t {ident(n)} = {sid};" for n, sid in self.named_strings.items()]
        lines += ["}  // namespace string", ""]
        for store in self.stores.values():
            ns = "store_" + re.sub(r"(?<!^)(?=[A-Z])", "_", store.name).lower()
            lines += [f"namespace {ns} {{",
                      f"inline constexpr char16_t kName[] = u\"{store.name}\";",
                      f"inline constexpr efi::Guid kGuid = efi::MakeGuid(\"{uuid.UUID(bytes_le=store.guid)}\");",
                      f"inline constexpr uint16_t kVarStoreId = {store.id};",
                      f"inline constexpr bool kBuffer = {'true' if store.kind == 'buffer' else 'false'};",
                      f"inline constexpr uint32_t kAttributes = {store.attributes:#x};",
                      f"inline constexpr bool kInMemory = {'true' if store.in_memory else 'false'};"]
            if store.defaults is not None:
                lines.append(f"inline constexpr uint16_t kSize = {store.size};")
                for name, (offset, width) in sorted(store.fields.items(), key=lambda f: f[1][0]):
                    lines.append(f"inline constexpr uint16_t {ident(name)}Offset = {offset};")
                for label, image in (("kDefaults", store.defaults), ("kManufacturingDefaults", store.manufacturing)):
                    lines.append(f"inline constexpr uint8_t {label}[kSize] = {{")
                    for at in range(0, len(image), 16):
                        lines.append("    " + ", ".join(f"{b:#04x}" for b in image[at:at + 16]) + ",")
                    lines.append("};")
            lines += [f"}}  // namespace {ns}", ""]
        lines += [f"}}  // namespace {namespace}", ""]
        return "\n".join(lines)


def compile_file(path):
    compiler = Compiler(path)
    compiler.compile(load_yaml(path))
    for form_id, line in compiler.goto_targets:
        if form_id and form_id not in compiler.form_ids:
            compiler.fail(f"goto names form {form_id}, which is not defined", line)
    return compiler


def main(argv):
    if len(argv) not in (3, 4, 5):
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    try:
        compiler = compile_file(argv[1])
    except SourceError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    Path(argv[2]).write_bytes(compiler.package_list())
    if len(argv) >= 4:
        Path(argv[3]).write_text(compiler.header_file(argv[4] if len(argv) == 5 else "board_forms"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
