/*
 * Hands out the component's version and default layout as fixed strings.
 */
#include "zelVersao.h"

namespace zel {

const char* VersaoComponente() {
    return FISKOR_VERSAO;
}
const char* LayoutPadrao() {
    return FISKOR_LAYOUT_PADRAO;
}

} // namespace zel
