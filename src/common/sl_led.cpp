// The Internet LED, driven through the functional API.
#include "sl_led.h"

#include <string.h>

#include "dolv.h"
#include "sl_format.h"
#include "sl_log.h"

extern "C" {

int sl_controlInternetLED(const char* psDevName, uint32_t bOff)
{
    if (bOff == 1) {
        SL_INFO("Turning Internet LED OFF ...\n");
        return DOLV_InterfaceSetState(DOLV_LED_INTERNET, 0, nullptr);
    }

    SL_INFO("Turning Internet LED ON ...\n");
    LedRecord xLed;
    memset(&xLed, 0, sizeof xLed);
    if (psDevName == nullptr) {
        SL_CRIT("Error[%d] : %s\n", -ESNULLP, "");
        return -1;
    }
    // Measured first: a name that does not fit is refused, never cut.
    if (strnlen(psDevName, sizeof xLed.DevName) >= sizeof xLed.DevName) {
        SL_CRIT("Error[%d] : %s\n", -ESNOSPC, psDevName);
        return -1;
    }
    if (SL_COPY(xLed.DevName, sizeof xLed.DevName, psDevName) != 0) return -1;
    xLed.DevName[sizeof xLed.DevName - 1] = '\0';
    SL_DBG("DevName:%s nBrightness:%d nInterval:%d unMode:%u\n", xLed.DevName, xLed.nBrightness, xLed.nInterval,
           static_cast<unsigned>(xLed.unMode));
    return DOLV_InterfaceSetState(DOLV_LED_INTERNET, 1, &xLed);
}

}  // extern "C"
