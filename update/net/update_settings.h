// The update hosts and the fallback resolver: build settings.
#pragma once
#include "update/net/dns/dns_message.h"

namespace update::net {

const char* UpdateHost();
const char* SecondUpdateHost();
const char* IndexHost();
// The fallback resolver, parsed from its dotted text.
Ipv4Address DefaultResolver();

// Text to IPv4: four decimal parts of at most 255, separated by dots, the text ending or going on with a
// blank; leading blanks are skipped. False (and `out` unchanged) for anything else.
bool ParseIpv4(const char* text, Ipv4Address* out);

}  // namespace update::net
