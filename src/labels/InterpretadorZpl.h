#pragma once

#include "labels/ArgumentosZpl.h"
#include "labels/BlocoTexto.h"
#include "labels/CodigoBarrasZint.h"
#include "labels/FonteEtiqueta.h"
#include "labels/LeitorZpl.h"

#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <optional>

namespace korvo::labels {

// Runs a label's ZPL commands as the printer's format interpreter: the label's settings
// (^PW ^LL ^LH ^CI ^CF ^BY) and its fields (^FO/^FT ... ^FS), each field turned into an outline
// in dots with how it is inked. Commands it does not know are skipped and named once.
class InterpretadorZpl {
public:
    enum class Tinta { Preta, Branca, Inversa };
    struct Desenho {
        QPainterPath caminho;
        Tinta tinta = Tinta::Preta;
    };

    InterpretadorZpl(int dpi, const FonteEtiqueta& fonte);

    void executar(const ComandoZpl& comando);
    // The label ended (^XZ or the end of the file): a field left without ^FS is still printed.
    void terminar();

    const QList<Desenho>& desenhos() const { return desenhos_; }
    // ^PW x ^LL, or 4 x 3 inches; not yet limited.
    QSize tamanho() const;
    const QStringList& ignorados() const { return ignorados_; }
    const QStringList& avisos() const { return avisos_; }

private:
    struct Fonte {
        char nome = 'A';
        int altura = 9;
        int largura = 5;
    };
    enum class TipoCampo { Texto, Caixa, Barras };
    struct Caixa {
        int largura = 1;
        int altura = 1;
        int espessura = 1;
        char cor = 'B';
        int arredondamento = 0;
    };
    struct Barras {
        QByteArray comando;
        CodigoBarrasZint::Pedido pedido;
        char orientacao = 'N';
        bool legenda = true;
        bool acima = false;
    };
    struct Campo {
        QPoint origem;
        bool tipografado = false;
        std::optional<Fonte> fonte;
        char orientacao = 'N';
        std::optional<BlocoTexto::Parametros> bloco;
        bool reverso = false;
        char indicadorHex = 0;
        bool temDados = false;
        QByteArray dados;
        TipoCampo tipo = TipoCampo::Texto;
        Caixa caixa;
        Barras barras;
    };

    void origem(const ArgumentosZpl& a, bool tipografado);
    void fonte(char nome, const ArgumentosZpl& a);
    void fontePadrao(const ArgumentosZpl& a);
    void bloco(const ArgumentosZpl& a);
    void dados(const QByteArray& bytes);
    void caixa(const ArgumentosZpl& a);
    void moduloBarras(const ArgumentosZpl& a);
    void codigoBarras(const QByteArray& comando, const ArgumentosZpl& a);

    void emitir();
    void emitirTexto(const QString& texto);
    void emitirCaixa();
    void emitirBarras(const QString& texto);
    void adicionar(QPainterPath caminho, QSizeF caixa, char orientacao, Tinta tinta);
    Fonte tamanhoFonte(char nome, int altura, int largura) const;
    Fonte tamanhoFonte(char nome, const ArgumentosZpl& a) const;
    FonteEtiqueta::Tamanho tamanhoTexto(const Fonte& f);
    QString texto();
    void ignorar(const ComandoZpl& comando);
    void avisar(const QString& aviso);

    int dpi_;
    const FonteEtiqueta& fonte_;
    Fonte fontePadrao_;
    int conjunto_ = 0;
    QPoint casa_;
    int largura_ = 0;
    int altura_ = 0;
    int modulo_ = 2;
    double razao_ = 3.0;
    int alturaBarras_ = 10;
    Campo campo_;
    QList<Desenho> desenhos_;
    QStringList ignorados_;
    QSet<QString> ignoradosVistos_;
    QStringList avisos_;
    QSet<QString> avisados_;
};

} // namespace korvo::labels
