/* The gateway's Internet LED, which follows the default WAN connection. */
#ifndef SL_LED_H
#define SL_LED_H

#include <stdint.h>

#include "sl_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* bOff 1 switches the LED off (the device name is not used and may be NULL); any other value
 * switches it on for psDevName. Returns the functional API's result, or -1 when the name does
 * not fit the LED record. */
SL_EXPORT int sl_controlInternetLED(const char* psDevName, uint32_t bOff);

#ifdef __cplusplus
}
#endif

#endif
