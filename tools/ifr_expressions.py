"""IFR opcodes and the infix expressions of the form sources, compiled to IFR expression bytes (operands
before operators)."""
import re
import struct

MAX_OPCODE_LENGTH = 0x7F
SCOPE_BIT = 0x80

# IFR opcodes.
OP = dict(
    FORM=0x01, SUBTITLE=0x02, TEXT=0x03, IMAGE=0x04, ONE_OF=0x05, CHECKBOX=0x06, NUMERIC=0x07, PASSWORD=0x08,
    ONE_OF_OPTION=0x09, SUPPRESS_IF=0x0A, LOCKED=0x0B, ACTION=0x0C, RESET_BUTTON=0x0D, FORM_SET=0x0E, REF=0x0F,
    NO_SUBMIT_IF=0x10, INCONSISTENT_IF=0x11, EQ_ID_VAL=0x12, EQ_ID_ID=0x13, EQ_ID_VAL_LIST=0x14, AND=0x15,
    OR=0x16, NOT=0x17, RULE=0x18, GRAY_OUT_IF=0x19, DATE=0x1A, TIME=0x1B, STRING=0x1C, REFRESH=0x1D,
    DISABLE_IF=0x1E, TO_LOWER=0x20, TO_UPPER=0x21, ORDERED_LIST=0x23, VARSTORE=0x24,
    VARSTORE_NAME_VALUE=0x25, VARSTORE_EFI=0x26, VERSION=0x28, END=0x29, MATCH=0x2A, EQUAL=0x2F,
    NOT_EQUAL=0x30, GREATER_THAN=0x31, GREATER_EQUAL=0x32, LESS_THAN=0x33, LESS_EQUAL=0x34, BITWISE_AND=0x35,
    BITWISE_OR=0x36, BITWISE_NOT=0x37, SHIFT_LEFT=0x38, SHIFT_RIGHT=0x39, ADD=0x3A, SUBTRACT=0x3B,
    MULTIPLY=0x3C, DIVIDE=0x3D, MODULO=0x3E, RULE_REF=0x3F, QUESTION_REF1=0x40, QUESTION_REF2=0x41,
    UINT8=0x42, UINT16=0x43, UINT32=0x44, UINT64=0x45, TRUE=0x46, FALSE=0x47, TO_UINT=0x48, TO_STRING=0x49,
    TO_BOOLEAN=0x4A, MID=0x4B, FIND=0x4C, TOKEN=0x4D, STRING_REF1=0x4E, STRING_REF2=0x4F, CONDITIONAL=0x50,
    QUESTION_REF3=0x51, ZERO=0x52, ONE=0x53, ONES=0x54, UNDEFINED=0x55, LENGTH=0x56, DUP=0x57, THIS=0x58,
    SPAN=0x59, VALUE=0x5A, DEFAULT=0x5B, DEFAULTSTORE=0x5C, CATENATE=0x5E, GUID=0x5F, MODAL_TAG=0x61,
    REFRESH_ID=0x62, WARNING_IF=0x63,
)

TOKEN = re.compile(r"\s*(?:(0[xX][0-9A-Fa-f]+|\d+)|([A-Za-z_]\w*)|(\"(?:[^\"\\]|\\.)*\")|"
                   r"(==|!=|<=|>=|<<|>>|&&|\|\||[-+*/%&|~!<>()?:,\[\]]))")
# name: (opcode, operand count, has an 8-bit format byte)
FUNCTIONS = {
    "touint": ("TO_UINT", 1), "tobool": ("TO_BOOLEAN", 1), "toupper": ("TO_UPPER", 1),
    "tolower": ("TO_LOWER", 1), "length": ("LENGTH", 1), "catenate": ("CATENATE", 2), "match": ("MATCH", 2),
    "mid": ("MID", 3), "token": ("TOKEN", 3), "question": ("QUESTION_REF2", 1), "string": ("STRING_REF2", 1),
}
FORMAT_FUNCTIONS = {"tostring": ("TO_STRING", 1, 0), "find": ("FIND", 3, 0), "span": ("SPAN", 3, 0)}
CONSTANTS = {"true": "TRUE", "false": "FALSE", "one": "ONE", "zero": "ZERO", "ones": "ONES",
             "undefined": "UNDEFINED", "version": "VERSION", "this": "THIS"}
COMPARE = {"==": "EQUAL", "!=": "NOT_EQUAL", "<": "LESS_THAN", "<=": "LESS_EQUAL", ">": "GREATER_THAN",
           ">=": "GREATER_EQUAL"}
BINARY_LEVELS = [{"|": "BITWISE_OR"}, {"&": "BITWISE_AND"}, {"<<": "SHIFT_LEFT", ">>": "SHIFT_RIGHT"},
                 {"+": "ADD", "-": "SUBTRACT"}, {"*": "MULTIPLY", "/": "DIVIDE", "%": "MODULO"}]
SIZED_CONSTANTS = {"uint8": 1, "uint16": 2, "uint32": 4, "uint64": 8}


def op(name, payload=b"", scope=False):
    length = 2 + len(payload)
    if length > MAX_OPCODE_LENGTH:
        raise ValueError(f"{name} would be {length} bytes long; an opcode holds at most {MAX_OPCODE_LENGTH}")
    return bytes([OP[name], length | (SCOPE_BIT if scope else 0)]) + payload


END = bytes([OP["END"], 2])


def constant(value, size=None):
    if size is None:
        size = 1 if value < 1 << 8 else 2 if value < 1 << 16 else 4 if value < 1 << 32 else 8
    if not 0 <= value < 1 << (8 * size):
        raise ValueError(f"{value} does not fit {size * 8} bits")
    return op({1: "UINT8", 2: "UINT16", 4: "UINT32", 8: "UINT64"}[size], value.to_bytes(size, "little"))


class Expression:
    """Infix text -> IFR expression bytes (operands before operators)."""

    def __init__(self, text, compiler):
        self.text = str(text)
        self.compiler = compiler
        self.tokens = []
        position = 0
        while position < len(self.text):
            m = TOKEN.match(self.text, position)
            if not m or m.end() == position:
                if self.text[position:].strip() == "":
                    break
                raise ValueError(f"unexpected character {self.text[position:].strip()[0]!r} in expression")
            kind = "num" if m[1] else "name" if m[2] else "str" if m[3] else "op"
            self.tokens.append((kind, m[m.lastindex]))
            position = m.end()
        self.at = 0

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else (None, None)

    def take(self, value=None):
        kind, token = self.peek()
        if kind is None:
            raise ValueError("expression ends too early")
        if value is not None and token != value:
            raise ValueError(f"expected {value!r}, found {token!r}")
        self.at += 1
        return kind, token

    def compile(self):
        node = self.conditional()
        if self.at != len(self.tokens):
            raise ValueError(f"unexpected {self.peek()[1]!r} in expression")
        return self.emit(node)

    # Parsing builds small trees: ("op", NAME, children) / ("question", qid) / ("num", n) / raw bytes.
    def conditional(self):
        node = self.logical_or()
        if self.peek()[1] == "?":
            self.take()
            yes = self.conditional()
            self.take(":")
            no = self.conditional()
            node = ("op", "CONDITIONAL", [node, yes, no])
        return node

    def logical_or(self):
        node = self.logical_and()
        while self.peek()[1] in ("or", "||"):
            self.take()
            node = ("op", "OR", [node, self.logical_and()])
        return node

    def logical_and(self):
        node = self.logical_not()
        while self.peek()[1] in ("and", "&&"):
            self.take()
            node = ("op", "AND", [node, self.logical_not()])
        return node

    def logical_not(self):
        if self.peek()[1] in ("not", "!"):
            self.take()
            return ("op", "NOT", [self.logical_not()])
        return self.comparison()

    def comparison(self):
        node = self.binary(0)
        token = self.peek()[1]
        if token in COMPARE:
            self.take()
            right = self.binary(0)
            if node[0] == "question" and right[0] == "num" and right[1] < 1 << 16 and token in ("==", "!="):
                node = ("raw", op("EQ_ID_VAL", struct.pack("<HH", node[1], right[1])))
                return ("op", "NOT", [node]) if token == "!=" else node
            if node[0] == "question" and right[0] == "question" and token in ("==", "!="):
                node = ("raw", op("EQ_ID_ID", struct.pack("<HH", node[1], right[1])))
                return ("op", "NOT", [node]) if token == "!=" else node
            return ("op", COMPARE[token], [node, right])
        if token == "in":
            self.take()
            if node[0] != "question":
                raise ValueError("'in' needs a question on its left")
            self.take("[")
            values = [self.number()]
            while self.peek()[1] == ",":
                self.take()
                values.append(self.number())
            self.take("]")
            if any(v >= 1 << 16 for v in values):
                raise ValueError("the values of 'in' are 16-bit")
            return ("raw", op("EQ_ID_VAL_LIST", struct.pack(f"<HH{len(values)}H", node[1], len(values), *values)))
        return node

    def number(self):
        kind, token = self.take()
        if kind != "num":
            raise ValueError(f"expected a number, found {token!r}")
        return int(token, 0)

    def binary(self, level):
        if level == len(BINARY_LEVELS):
            return self.unary()
        node = self.binary(level + 1)
        while self.peek()[0] == "op" and self.peek()[1] in BINARY_LEVELS[level]:
            _, token = self.take()
            node = ("op", BINARY_LEVELS[level][token], [node, self.binary(level + 1)])
        return node

    def unary(self):
        if self.peek()[1] == "~":
            self.take()
            return ("op", "BITWISE_NOT", [self.unary()])
        return self.primary()

    def arguments(self):
        self.take("(")
        args = []
        if self.peek()[1] != ")":
            args.append(self.conditional())
            while self.peek()[1] == ",":
                self.take()
                args.append(self.conditional())
        self.take(")")
        return args

    def primary(self):
        kind, token = self.take()
        if kind == "num":
            return ("num", int(token, 0))
        if kind == "str":
            text = bytes(token[1:-1], "utf-8").decode("unicode_escape")
            return ("raw", op("STRING_REF1", struct.pack("<H", self.compiler.string(text))))
        if token == "(":
            node = self.conditional()
            self.take(")")
            return node
        if kind != "name":
            raise ValueError(f"unexpected {token!r} in expression")
        if token in CONSTANTS:
            return ("raw", op(CONSTANTS[token]))
        if token in SIZED_CONSTANTS:
            args = self.arguments()
            if len(args) != 1 or args[0][0] != "num":
                raise ValueError(f"{token}() takes one number")
            return ("raw", constant(args[0][1], SIZED_CONSTANTS[token]))
        if token == "rule":
            args = self.arguments()
            if len(args) != 1 or args[0][0] != "num" or args[0][1] > 0xFF:
                raise ValueError("rule() takes one rule number below 256")
            return ("raw", op("RULE_REF", bytes([args[0][1]])))
        if token in FUNCTIONS:
            name, count = FUNCTIONS[token]
            args = self.arguments()
            if len(args) != count:
                raise ValueError(f"{token}() takes {count} operand{'s' if count > 1 else ''}")
            return ("op", name, args)
        if token in FORMAT_FUNCTIONS:
            name, count, fmt = FORMAT_FUNCTIONS[token]
            args = self.arguments()
            if len(args) == count + 1 and args[-1][0] == "num" and args[-1][1] < 256:
                fmt = args.pop()[1]
            if len(args) != count:
                raise ValueError(f"{token}() takes {count} operands and an optional format number")
            return ("op", name, args, bytes([fmt]))
        if self.peek()[1] == "(":
            raise ValueError(f"unknown function {token!r}")
        return ("question", self.compiler.question_id(token))

    def emit(self, node):
        if node[0] == "raw":
            return node[1]
        if node[0] == "num":
            return constant(node[1])
        if node[0] == "question":
            return op("QUESTION_REF1", struct.pack("<H", node[1]))
        operands = b"".join(self.emit(child) for child in node[2])
        return operands + op(node[1], node[3] if len(node) > 3 else b"")
