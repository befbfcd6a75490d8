/*
 * Holds only the serial link's constructor, which passes the parent on to QObject.
 */
#include "console/seriallink.h"

SerialLink::SerialLink(QObject *parent)
    : QObject(parent)
{
}
