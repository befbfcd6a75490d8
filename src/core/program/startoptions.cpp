// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/startoptions.h"

// Options are read only from the front. For example, "--port COM3 my script.scp" gives port COM3
// and the script "my script.scp".
StartOptions parseStartOptions(const QStringList &arguments)
{
    StartOptions o;
    qsizetype i = 0;
    while (i < arguments.size()) {
        const QString &a = arguments.at(i);
        QString *value = nullptr;
        QString name;
        // Each option is accepted as "--port X" or "--port=X"; value points at the field that
        // receives it.
        for (const auto &[option, target] : {std::pair{QStringLiteral("--port"), &o.port},
                                             std::pair{QStringLiteral("--board"), &o.board}}) {
            if (a == option || a.startsWith(option + QLatin1Char('='))) {
                name = option;
                value = target;
            }
        }
        if (value) {
            if (a == name) {
                // In the separate form an empty next argument is refused, but a next argument that
                // begins with "--" is taken as the value.
                if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                    o.error = QStringLiteral("%1 needs a value").arg(name);
                    return o;
                }
                *value = arguments.at(i + 1);
                i += 2;
            } else {
                *value = a.mid(name.size() + 1);
                if (value->isEmpty()) {
                    o.error = QStringLiteral("%1 needs a value").arg(name);
                    return o;
                }
                ++i;
            }
            continue;
        }
        if (a == QLatin1String("--new-window")) {
            o.newWindow = true;
            ++i;
            continue;
        }
        // The first argument that is not a known option ends the options; it and all later
        // arguments form the script, even if they look like options.
        break;
    }
    // With nothing left, mid gives an empty list and the script is empty.
    o.script = arguments.mid(i).join(QLatin1Char(' '));
    // Checked after the whole line has been read, so the order of the two options does not matter.
    if (o.newWindow && !o.port.isEmpty())
        o.error = QStringLiteral("--new-window asks for the device: give it or --port, not both");
    return o;
}
