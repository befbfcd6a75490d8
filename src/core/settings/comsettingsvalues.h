#pragma once

#include <QString>

// The communication settings at one moment, as ComSettings reads them.
// List positions count from 0, -1 is "no selection"; check boxes are 0 clear,
// 1 ticked, 2 greyed; the buffer and delay values are their captions ("OFF"
// or a number).
struct ComSettingsValues
{
    int comIndex = -1;
    int baudIndex = -1;
    int ctsValue = 0;
    int dtrValue = 0;
    int parityIndex = -1;
    int dataIndex = -1;
    int stopIndex = -1;
    int addrIndex = -1;
    QString buffIn;
    QString buffOut;
    QString xmtDelay;
    int rcvNull = 0;
    bool autoCR = false;
};
