/*
 * Slices Data into one-byte views, so empty Data makes no setOutput call.
 */
#include "terminal/SendData.h"

void SendData(PortCom& port, QByteArrayView Data) {
    for (qsizetype i = 0; i < Data.size(); ++i)
        port.setOutput(Data.sliced(i, 1));
}
