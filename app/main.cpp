#include <QApplication>
#include <QMainWindow>
#include <clocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Sablewire");
    QMainWindow w;
    w.setWindowTitle("Sablewire");
    w.resize(800, 600);
    w.show();
    return app.exec();
}
