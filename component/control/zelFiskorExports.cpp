#include "zelFiskorExports.h"
#include "zelVersao.h"

FISKOR_EXPORT const char* zelFiskorVersao() {
    return zel::VersaoComponente();
}
