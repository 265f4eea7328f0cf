#pragma once

#include <QString>
#include <QTextStream>

// `korvo-station --render-label FILE.zpl --out FILE.png [--dpi N]`: the first label of a ZPL
// print file drawn to a PNG picture, for the people who design layouts.
class LabelRender {
public:
    // 0 when the picture was written; 2 when a file cannot be read or written or the
    // resolution is not one of 203, 300 and 600.
    static int run(const QString& input, const QString& output, const QString& dpi,
                   QTextStream& out, QTextStream& err);
};
