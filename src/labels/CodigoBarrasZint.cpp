#include "labels/CodigoBarrasZint.h"

#include "labels/FonteEtiqueta.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace korvo::labels {

namespace {

using SimboloZint = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// Text under Code 128 and Interleaved 2 of 5, in modules: the character cell and the gap
// between the bars and the cell's top.
constexpr double kAlturaLegenda = 9.0;
constexpr double kVaoLegenda = 1.5;

bool soDigitos(const QString& texto) {
    return std::all_of(texto.cbegin(), texto.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

struct Codificacao {
    int simbologia = BARCODE_CODE128;
    int modoEntrada = UNICODE_MODE;
    QByteArray dados;
    QString legivel;
    QString erro;
};

Codificacao codificacao128(const CodigoBarrasZint::Pedido& p) {
    Codificacao c;
    switch (p.modo) {
    case 'A':
        c.dados = p.dados.toUtf8();
        c.legivel = p.dados;
        return c;
    case 'D':
        // UCC/EAN: application identifiers in parentheses, printed as given.
        c.simbologia = BARCODE_GS1_128;
        c.modoEntrada = GS1_MODE | GS1PARENS_MODE | GS1NOCHECK_MODE;
        c.dados = p.dados.toUtf8();
        c.legivel = p.dados;
        return c;
    case 'U': {
        // UCC case mode: 19 digits, cut or padded with zeros on the right.
        QString digitos = p.dados;
        digitos.removeIf([](QChar ch) { return !ch.isDigit(); });
        digitos = digitos.left(19).leftJustified(19, QLatin1Char('0'));
        c.dados = digitos.toLatin1();
        c.legivel = digitos;
        return c;
    }
    default: {
        bool somenteB = true;
        const QString dados = CodigoBarrasZint::dadosCode128(p.dados, &somenteB, nullptr);
        c.simbologia = somenteB ? BARCODE_CODE128B : BARCODE_CODE128;
        c.dados = dados.toUtf8();
        c.legivel = dados;
        return c;
    }
    }
}

Codificacao codificacao(const CodigoBarrasZint::Pedido& p) {
    using Tipo = CodigoBarrasZint::Tipo;
    Codificacao c;
    switch (p.tipo) {
    case Tipo::Code128:
        return codificacao128(p);
    case Tipo::Ean13:
        // The printer pads to 12 digits and computes the check digit itself.
        c.simbologia = BARCODE_EANX;
        if (!soDigitos(p.dados) || p.dados.isEmpty())
            c.erro = QStringLiteral("EAN-13 aceita só dígitos");
        c.dados = p.dados.left(12).rightJustified(12, QLatin1Char('0')).toLatin1();
        return c;
    case Tipo::Interleaved2de5:
        c.simbologia = BARCODE_C25INTER;
        if (!soDigitos(p.dados) || p.dados.isEmpty())
            c.erro = QStringLiteral("Interleaved 2 of 5 aceita só dígitos");
        c.dados = p.dados.toLatin1();
        return c;
    case Tipo::QrCode:
        // The bytes as the printer has them: UTF-8 under ^CI28.
        c.simbologia = BARCODE_QRCODE;
        c.modoEntrada = DATA_MODE;
        c.dados = p.dados.toUtf8();
        return c;
    }
    return c;
}

int nivelCorrecao(char correcao) {
    switch (correcao) {
    case 'L':
        return 1;
    case 'M':
        return 2;
    case 'H':
        return 4;
    default:
        return 3;
    }
}

// Zint's vector units are modules; Interleaved 2 of 5 has its wide elements at the ^BY ratio.
double emPontos(double unidades, const CodigoBarrasZint::Pedido& p) {
    if (p.tipo == CodigoBarrasZint::Tipo::Interleaved2de5 && unidades > 1.5)
        return std::max<double>(p.modulo + 1, std::round(p.razao * p.modulo));
    return unidades * p.modulo;
}

} // namespace

QString CodigoBarrasZint::dadosCode128(const QString& dados, bool* somenteB, bool* aproximado) {
    QString saida;
    bool b = true;
    bool aprox = false;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const QChar c = dados.at(i);
        if (c != QLatin1Char('>') || i + 1 == dados.size()) {
            saida.append(c);
            continue;
        }
        const char codigo = dados.at(++i).toLatin1();
        switch (codigo) {
        case '<':
            saida.append(QLatin1Char('>'));
            break;
        case '=':
            saida.append(QLatin1Char('~'));
            break;
        case ':':
            aprox = aprox || i > 1;
            break;
        case ';':
        case '5':
            b = false;
            aprox = aprox || i > 1;
            break;
        default:
            // Subset A, function codes: libzint packs the text its own way.
            b = false;
            aprox = true;
            break;
        }
    }
    if (somenteB)
        *somenteB = b;
    if (aproximado)
        *aproximado = aprox;
    return saida;
}

QString CodigoBarrasZint::dadosQr(const QString& dados, char* correcao) {
    static const QString kNiveis = QStringLiteral("HQML");
    if (dados.size() < 3 || dados.at(2) != QLatin1Char(',') || !kNiveis.contains(dados.at(0)))
        return dados;
    const QChar entrada = dados.at(1).toUpper();
    if (entrada != QLatin1Char('A') && entrada != QLatin1Char('M'))
        return dados;
    if (correcao)
        *correcao = dados.at(0).toLatin1();
    QString resto = dados.mid(3);
    if (entrada == QLatin1Char('M') && !resto.isEmpty()) {
        // Manual input: a character mode letter, and for bytes a four-digit count.
        const QChar modo = resto.at(0).toUpper();
        if (modo == QLatin1Char('B'))
            resto = resto.mid(std::min<qsizetype>(5, resto.size()));
        else if (modo == QLatin1Char('N') || modo == QLatin1Char('A') || modo == QLatin1Char('K'))
            resto = resto.mid(1);
    }
    return resto;
}

CodigoBarrasZint::Simbolo CodigoBarrasZint::gerar(const Pedido& pedido) {
    Simbolo s;
    const Codificacao c = codificacao(pedido);
    if (!c.erro.isEmpty()) {
        s.erro = c.erro;
        return s;
    }
    SimboloZint simbolo(ZBarcode_Create(), &ZBarcode_Delete);
    if (!simbolo) {
        s.erro = QStringLiteral("libzint sem memória");
        return s;
    }
    const bool qr = pedido.tipo == Tipo::QrCode;
    const int modulo = std::max(1, pedido.modulo);
    const double alturaModulos = std::clamp(pedido.altura / double(modulo), 1.0, 1000.0);
    simbolo->symbology = c.simbologia;
    simbolo->input_mode = c.modoEntrada;
    simbolo->scale = 0.5f; // one vector unit per module
    simbolo->height = static_cast<float>(alturaModulos);
    simbolo->output_options = BARCODE_NO_QUIET_ZONES;
    simbolo->show_hrt = pedido.tipo == Tipo::Ean13 ? 1 : 0;
    if (qr)
        simbolo->option_1 = nivelCorrecao(pedido.correcao);
    if (pedido.tipo == Tipo::Interleaved2de5 && pedido.digitoVerificador)
        simbolo->option_2 = 1;
    int retorno =
        ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(c.dados.constData()),
                        static_cast<int>(c.dados.size()));
    if (retorno < ZINT_ERROR)
        retorno = ZBarcode_Buffer_Vector(simbolo.get(), 0);
    if (retorno >= ZINT_ERROR || !simbolo->vector) {
        s.erro = QString::fromLatin1(simbolo->errtxt);
        return s;
    }
    s.larguraModulos = simbolo->width;
    s.textoLegivel = c.legivel.isEmpty()
                         ? QString::fromUtf8(reinterpret_cast<const char*>(simbolo->text))
                         : c.legivel;
    const double sy = qr ? modulo : pedido.altura / alturaModulos;
    s.barras.setFillRule(Qt::WindingFill);
    double fimAnterior = 0;
    double x = 0;
    for (const zint_vector_rect* r = simbolo->vector->rectangles; r; r = r->next) {
        if (r->colour != -1)
            continue;
        if (qr) {
            s.barras.addRect(r->x * modulo, r->y * modulo, r->width * modulo, r->height * modulo);
            continue;
        }
        x += emPontos(r->x - fimAnterior, pedido);
        const double largura = emPontos(r->width, pedido);
        s.barras.addRect(x, r->y * sy, largura, r->height * sy);
        x += largura;
        fimAnterior = r->x + r->width;
    }
    s.largura = qr ? simbolo->vector->width * modulo : x;
    s.altura = qr ? simbolo->vector->height * modulo : pedido.altura;
    if (qr)
        return s;
    if (pedido.tipo == Tipo::Ean13) {
        // Libzint's digit groups, where EAN puts them: beside and between the guard bars.
        for (const zint_vector_string* t = simbolo->vector->strings; t; t = t->next) {
            s.alturaLegenda = t->fsize * modulo;
            s.legendas.append({QString::fromUtf8(reinterpret_cast<const char*>(t->text)),
                               t->x * modulo, pedido.altura + (t->y - alturaModulos) * modulo,
                               t->halign});
        }
        return s;
    }
    s.alturaLegenda = kAlturaLegenda * modulo;
    const double base =
        FonteEtiqueta::linhaBase({s.alturaLegenda, s.alturaLegenda, FonteEtiqueta::Estilo::Normal});
    s.legendas.append(
        {s.textoLegivel, s.largura / 2, pedido.altura + kVaoLegenda * modulo + base, 0});
    return s;
}

} // namespace korvo::labels
