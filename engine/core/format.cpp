#include "engine/core/format.h"

#include <climits>
#include <cstring>
#include <iterator>

#include "engine/core/pool.h"

namespace engine {
namespace {

// Collects output up to a limit; counts what it would write without a buffer.
template <class CharT>
struct Output {
  CharT* out;
  size_t limit;  // characters that may be written before the terminator; SIZE_MAX for none
  size_t count = 0;
  void Put(CharT c) {
    if (count < limit) {
      if (out) out[count] = c;
      count++;
    }
  }
  bool Full() const { return count >= limit; }
};

template <class CharT>
void PutNumber(Output<CharT>& o, uint64_t bits, bool is_signed, bool is_64bit, unsigned radix, bool upper,
               bool zero_pad, int width) {
  char digits[72];
  int64_t value = int64_t(bits);
  if (!is_64bit) value = is_signed ? int64_t(int32_t(uint32_t(bits))) : int64_t(uint32_t(bits));
  bool negative = is_signed && value < 0;
  // Hex is always unsigned; a 64-bit unsigned value must not be taken as negative by FormatRadix.
  char* last;
  if (radix == 16 || !is_signed) {
    uint64_t u = is_64bit ? bits : uint32_t(bits);
    char* p = digits;
    do {
      unsigned d = unsigned(u % radix);
      *p++ = char(d < 10 ? '0' + d : 'a' + d - 10);
      u /= radix;
    } while (u);
    last = p - 1;
  } else {
    last = FormatRadix(value, digits, 10, true);
  }
  int length = int(last - digits + 1);
  int body = negative ? length - 1 : length;
  int pad = width > length ? width - length : 0;
  if (negative && zero_pad) o.Put(CharT('-'));
  for (int i = 0; i < pad; i++) o.Put(CharT(zero_pad ? '0' : ' '));
  if (negative && !zero_pad) o.Put(CharT('-'));
  for (int i = body - 1; i >= 0; i--) {
    char c = digits[i];
    if (upper && c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    o.Put(CharT(c));
  }
}

template <class CharT, class SourceT>
void PutString(Output<CharT>& o, const SourceT* text, int width) {
  static const char kNull[] = "<null>";
  size_t n = 0;
  if (text) {
    while (text[n]) n++;
  } else {
    n = sizeof kNull - 1;
  }
  for (int i = int(n); i < width; i++) o.Put(CharT(' '));
  for (size_t i = 0; i < n && !o.Full(); i++) {
    uint32_t c = text ? uint32_t(text[i]) : uint32_t(uint8_t(kNull[i]));
    if constexpr (sizeof(SourceT) == 1) c &= 0xFF;
    o.Put(CharT(sizeof(CharT) == 1 ? (c & 0xFF) : c));
  }
}

template <class CharT>
void PutGuid(Output<CharT>& o, const void* pointer, bool upper) {
  efi::Guid g{};
  if (pointer) std::memcpy(&g, pointer, sizeof g);
  PutNumber(o, g.data1, false, false, 16, upper, true, 8);
  o.Put(CharT('-'));
  PutNumber(o, g.data2, false, false, 16, upper, true, 4);
  o.Put(CharT('-'));
  PutNumber(o, g.data3, false, false, 16, upper, true, 4);
  o.Put(CharT('-'));
  for (int i = 0; i < 8; i++) {
    if (i == 2) o.Put(CharT('-'));
    PutNumber(o, g.data4[i], false, false, 16, upper, true, 2);
  }
}

enum class Dialect { Wide, Debug };

template <class CharT>
size_t Format(Output<CharT>& o, const CharT* format, va_list arguments, Dialect dialect) {
  for (const CharT* f = format; *f && !o.Full(); f++) {
    if (*f != CharT('%')) {
      o.Put(*f);
      continue;
    }
    if (!*++f) break;  // a lone '%' at the end
    bool zero_pad = false, is_64bit = false;
    int width = 0;
    if (*f == CharT('0')) {
      zero_pad = true;
      f++;
    }
    if (*f == CharT('*')) {
      width = va_arg(arguments, int);
      f++;
    } else {
      int32_t digits = ParseFormatWidth(f, &f);
      width = digits < 0 ? 0 : digits;
    }
    // No field wider than the output can hold matters; keep counting cheap.
    if (width > 4096) width = 4096;
    if (*f == CharT('l')) {
      is_64bit = true;
      f++;
    }
    if (!*f) break;
    auto number = [&]() -> uint64_t {
      return is_64bit ? va_arg(arguments, uint64_t) : uint64_t(va_arg(arguments, uint32_t));
    };
    switch (char(*f)) {
      case '%':
        o.Put(CharT('%'));
        break;
      case 's':
        PutString(o, va_arg(arguments, const efi::Char16*), width);
        break;
      case 'S':
        if (dialect == Dialect::Wide)
          PutString(o, va_arg(arguments, const char*), width);
        else
          PutString(o, va_arg(arguments, const efi::Char16*), width);
        break;
      case 'a':
        PutString(o, va_arg(arguments, const char*), width);
        break;
      case 'c':
        o.Put(CharT(va_arg(arguments, int)));
        break;
      case 'g':
      case 'G':
        PutGuid(o, va_arg(arguments, const void*), *f == CharT('G'));
        break;
      case 'r': {
        efi::Status status = va_arg(arguments, efi::Status);
        const char* name = dialect == Dialect::Debug ? StatusCodeText(status) : StatusCodeName(status);
        if (name) {
          PutString(o, name, width);
        } else {
          PutString(o, "Status Code(", 0);
          PutNumber(o, uint64_t(status), false, true, 16, true, false, 0);
          o.Put(CharT(')'));
        }
        break;
      }
      case 'd':
      case 'i':
        PutNumber(o, number(), true, is_64bit, 10, false, zero_pad, width);
        break;
      case 'x':
      case 'X':
        PutNumber(o, number(), false, is_64bit, 16, *f == CharT('X'), zero_pad, width);
        break;
      case 'u':
        if (dialect == Dialect::Debug) {
          PutNumber(o, number(), false, is_64bit, 10, false, zero_pad, width);
          break;
        }
        o.Put(*f);
        break;
      case 'p':
        if (dialect == Dialect::Debug) {
          PutNumber(o, uint64_t(uintptr_t(va_arg(arguments, void*))), false, true, 16, false, true, 16);
          break;
        }
        o.Put(*f);
        break;
      default:
        o.Put(*f);
        break;
    }
  }
  if (o.out) o.out[o.count] = 0;
  return o.count;
}

}  // namespace

int FormatWideList(efi::Char16* out, size_t size, const efi::Char16* format, va_list arguments) {
  if (!out || !format) return -1;
  Output<efi::Char16> o{out, size ? size - 1 : SIZE_MAX};
  return int(Format(o, format, arguments, Dialect::Wide));
}

int FormatWide(efi::Char16* out, const efi::Char16* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int n = FormatWideList(out, 0, format, arguments);
  va_end(arguments);
  return n;
}

int FormatWideSized(efi::Char16* out, size_t size, const efi::Char16* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int n = FormatWideList(out, size, format, arguments);
  va_end(arguments);
  return n;
}

efi::Char16* FormatWideAlloc(const efi::Char16* format, ...) {
  if (!format) return nullptr;
  va_list arguments, again;
  va_start(arguments, format);
  va_copy(again, arguments);
  Output<efi::Char16> counter{nullptr, SIZE_MAX};
  size_t n = Format(counter, format, arguments, Dialect::Wide);
  va_end(arguments);
  auto* out = static_cast<efi::Char16*>(PoolAlloc((n + 1) * sizeof(efi::Char16)));
  if (out) {
    Output<efi::Char16> o{out, n};
    Format(o, format, again, Dialect::Wide);
  }
  va_end(again);
  return out;
}

int FormatAsciiList(char* out, size_t size, const char* format, va_list arguments) {
  if (!out || !format) return -1;
  Output<char> o{out, size ? size - 1 : SIZE_MAX};
  return int(Format(o, format, arguments, Dialect::Debug));
}

char* FormatRadix(int64_t value, char* digits, unsigned radix, bool is_64bit) {
  if (radix < 2 || radix > 16) radix = 10;
  bool negative = radix == 10 && value < 0;
  uint64_t u = is_64bit ? uint64_t(value) : uint64_t(uint32_t(value));
  if (negative) u = is_64bit ? 0 - uint64_t(value) : uint64_t(0 - int64_t(int32_t(value)));
  char* p = digits;
  do {
    unsigned d = unsigned(u % radix);
    *p++ = char(d < 10 ? '0' + d : 'a' + d - 10);
    u /= radix;
  } while (u);
  if (negative) *p++ = '-';
  *p = 0;
  return p - 1;
}

const char* StatusCodeText(efi::Status status) {
  static const char* const kErrors[] = {
      nullptr,
      "Load Error",
      "Invalid Parameter",
      "Unsupported",
      "Bad Buffer Size",
      "Buffer Too Small",
      "Not Ready",
      "Device Error",
      "Write Protected",
      "Out of Resources",
      "Volume Corrupt",
      "Volume Full",
      "No Media",
      "Media Changed",
      "Not Found",
      "Access Denied",
      "No Response",
      "No Mapping",
      "Time Out",
      "Not Started",
      "Already Started",
      "Aborted",
      "ICMP Error",
      "TFTP Error",
      "Protocol Error",
      "Incompatible Version",
      "Security Violation",
      "CRC Error",
      "End of Media",
      nullptr,
      nullptr,
      "End of File",
      "Invalid Language",
      "Compromised Data",
      "IP Address Conflict",
      "HTTP Error",
  };
  static const char* const kWarnings[] = {
      "Success",
      "Warning Unknown Glyph",
      "Warning Delete Failure",
      "Warning Write Failure",
      "Warning Buffer Too Small",
      "Warning Stale Data",
      "Warning File System",
      "Warning Reset Required",
  };
  uint64_t code = uint64_t(status) & ~efi::kErrorBit;
  if (efi::IsError(status)) return code < std::size(kErrors) ? kErrors[code] : nullptr;
  return code < std::size(kWarnings) ? kWarnings[code] : nullptr;
}

const char* StatusCodeName(efi::Status status) {
  static const char* const kErrors[] = {
      nullptr,
      "EFI_LOAD_ERROR",
      "EFI_INVALID_PARAMETER",
      "EFI_UNSUPPORTED",
      "EFI_BAD_BUFFER_SIZE",
      "EFI_BUFFER_TOO_SMALL",
      "EFI_NOT_READY",
      "EFI_DEVICE_ERROR",
      "EFI_WRITE_PROTECTED",
      "EFI_OUT_OF_RESOURCES",
      "EFI_VOLUME_CORRUPTED",
      "EFI_VOLUME_FULL",
      "EFI_NO_MEDIA",
      "EFI_MEDIA_CHANGED",
      "EFI_NOT_FOUND",
      "EFI_ACCESS_DENIED",
      "EFI_NO_RESPONSE",
      "EFI_NO_MAPPING",
      "EFI_TIMEOUT",
      "EFI_NOT_STARTED",
      "EFI_ALREADY_STARTED",
      "EFI_ABORTED",
      "EFI_ICMP_ERROR",
      "EFI_TFTP_ERROR",
      "EFI_PROTOCOL_ERROR",
      "EFI_INCOMPATIBLE_VERSION",
      "EFI_SECURITY_VIOLATION",
      "EFI_CRC_ERROR",
      "EFI_END_OF_MEDIA",
      nullptr,
      nullptr,
      "EFI_END_OF_FILE",
      "EFI_INVALID_LANGUAGE",
      "EFI_COMPROMISED_DATA",
      "EFI_IP_ADDRESS_CONFLICT",
      "EFI_HTTP_ERROR",
  };
  static const char* const kWarnings[] = {
      "EFI_SUCCESS",
      "EFI_WARN_UNKNOWN_GLYPH",
      "EFI_WARN_DELETE_FAILURE",
      "EFI_WARN_WRITE_FAILURE",
      "EFI_WARN_BUFFER_TOO_SMALL",
      "EFI_WARN_STALE_DATA",
      "EFI_WARN_FILE_SYSTEM",
      "EFI_WARN_RESET_REQUIRED",
  };
  uint64_t code = uint64_t(status) & ~efi::kErrorBit;
  if (efi::IsError(status)) return code < std::size(kErrors) ? kErrors[code] : nullptr;
  return code < std::size(kWarnings) ? kWarnings[code] : nullptr;
}

}  // namespace engine
