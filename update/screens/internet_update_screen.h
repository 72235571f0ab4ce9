// The internet update's screens: the update-method dialog that covers the flash page at start, and the
// network connection dialog behind the flash page's internet button.
#pragma once
#include "update/screens/flash_page.h"

namespace update {

// The update-method dialog: "via Storage Devices(s)" goes to the flash page, "via Internet" to the internet
// update. Each button acts on its second press, or on Next once armed.
void OfferUpdateMethods(CFlashPage& page);

// StartInternetUpdate: switches the network stack on (with consent and a reset) when it is off, then brings
// the connection up, fetches the index, and downloads and flashes a newer image.
void StartInternetUpdate(CFlashPage& page);

}  // namespace update
