// korvo-screen-grab: writes the whole screen of an X display to a PNG file, for the window
// tests and the screenshots. Usage: korvo-screen-grab FILE.png (the display from DISPLAY).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char** argv) {
    // The display to look at, whatever platform the caller's environment names.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: korvo-screen-grab FILE.png\n";
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        err << "korvo-screen-grab: no screen\n";
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        err << "korvo-screen-grab: the screen could not be written to " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
