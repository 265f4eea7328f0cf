#include "LabelRender.h"

#include "labels/ZplRenderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>

namespace {

constexpr int kExitUsage = 2;

} // namespace

int LabelRender::run(const QString& input, const QString& output, const QString& dpi,
                     QTextStream& out, QTextStream& err) {
    if (dpi != QLatin1String("203") && dpi != QLatin1String("300") && dpi != QLatin1String("600")) {
        err << "korvo-station: --dpi takes 203, 300 or 600\n";
        return kExitUsage;
    }
    if (output.isEmpty()) {
        err << "korvo-station: --render-label needs --out FILE.png\n";
        return kExitUsage;
    }
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "korvo-station: cannot read " << input << ": " << file.errorString() << "\n";
        return kExitUsage;
    }
    const QByteArray zpl = file.readAll();
    // The fonts come through a GUI application; nothing is shown, so no display is needed and
    // the offscreen platform draws the same pixels on every machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "korvo-station";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    const korvo::labels::ZplRenderer::Resultado result =
        korvo::labels::ZplRenderer::renderizar(zpl, dpi.toInt());
    QSaveFile picture(output);
    QImageWriter writer(&picture, "png");
    if (!picture.open(QIODevice::WriteOnly) || !writer.write(result.imagem) || !picture.commit()) {
        err << "korvo-station: cannot write " << output << ": "
            << (writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                             : picture.errorString())
            << "\n";
        return kExitUsage;
    }
    if (!result.comandosIgnorados.isEmpty())
        out << "Comandos ignorados: " << result.comandosIgnorados.join(QLatin1Char(' ')) << "\n";
    for (const QString& aviso : result.avisos)
        out << "Aviso: " << aviso << "\n";
    return 0;
}
