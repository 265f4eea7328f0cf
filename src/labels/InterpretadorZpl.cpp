#include "labels/InterpretadorZpl.h"

#include "labels/TextoCampoZpl.h"
#include "labels/ZplRenderer.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace korvo::labels {

namespace {

constexpr int kMaximoCoordenada = 32000;
// The printer's limit for one field's data.
constexpr qsizetype kMaximoDados = 3072;
constexpr int kMaximoAvisos = 50;

char orientacao(char letra, char padrao) {
    return letra == 'N' || letra == 'R' || letra == 'I' || letra == 'B' ? letra : padrao;
}

// The printer's bitmap fonts: height and width of one character at magnification 1.
struct FonteMapa {
    char nome;
    int altura;
    int largura;
};
constexpr FonteMapa kFontesMapa[] = {{'A', 9, 5},   {'B', 11, 7},  {'C', 18, 10}, {'D', 18, 10},
                                     {'E', 28, 15}, {'F', 26, 13}, {'G', 60, 40}, {'H', 21, 13}};

const FonteMapa* fonteMapa(char nome) {
    for (const FonteMapa& f : kFontesMapa) {
        if (f.nome == nome)
            return &f;
    }
    return nullptr;
}

// Where a field's own drawing (top-left at (0, 0), or its origin point for ^FT) lands on the
// label for each orientation; a ^FO box keeps its top-left corner at the origin once turned.
QTransform posicionar(QPointF origem, bool tipografado, char orientacao, QSizeF caixa) {
    const double graus = orientacao == 'R'   ? 90
                         : orientacao == 'I' ? 180
                         : orientacao == 'B' ? 270
                                             : 0;
    QPointF deslocamento = origem;
    if (!tipografado) {
        if (orientacao == 'R')
            deslocamento += QPointF(caixa.height(), 0);
        else if (orientacao == 'I')
            deslocamento += QPointF(caixa.width(), caixa.height());
        else if (orientacao == 'B')
            deslocamento += QPointF(0, caixa.width());
    }
    QTransform t;
    t.translate(deslocamento.x(), deslocamento.y());
    t.rotate(graus);
    return t;
}

} // namespace

InterpretadorZpl::InterpretadorZpl(int dpi, const FonteEtiqueta& fonte)
    : dpi_(dpi), fonte_(fonte) {}

QSize InterpretadorZpl::tamanho() const {
    return {largura_ > 0 ? largura_ : 4 * dpi_, altura_ > 0 ? altura_ : 3 * dpi_};
}

void InterpretadorZpl::executar(const ComandoZpl& c) {
    if (c.prefixo != '^') {
        ignorar(c);
        return;
    }
    const ArgumentosZpl a(c.argumentos);
    const QByteArray& n = c.nome;
    if (n == "XA" || n == "XZ") {
        if (n == "XZ")
            terminar();
    } else if (n == "FO" || n == "FT") {
        origem(a, n == "FT");
    } else if (n == "FD") {
        dados(c.argumentos);
    } else if (n == "FS") {
        emitir();
    } else if (n.at(0) == 'A' && n.at(1) != '@') {
        fonte(n.at(1), a);
    } else if (n == "CF") {
        fontePadrao(a);
    } else if (n == "FB") {
        bloco(a);
    } else if (n == "FH") {
        campo_.indicadorHex = c.argumentos.isEmpty() ? '_' : c.argumentos.at(0);
    } else if (n == "FR") {
        campo_.reverso = true;
    } else if (n == "GB") {
        caixa(a);
    } else if (n == "BY") {
        moduloBarras(a);
    } else if (n == "BC" || n == "BE" || n == "B2" || n == "BQ") {
        codigoBarras(n, a);
    } else if (n == "CI") {
        conjunto_ = a.inteiro(0, 0, 0, 36);
    } else if (n == "PW" || n == "LL") {
        // A size the printer cannot take leaves the one it had.
        int& tamanho = n == "PW" ? largura_ : altura_;
        if (const int valor = a.inteiro(0, 0, 0, kMaximoCoordenada); valor > 0)
            tamanho = valor;
    } else if (n == "LH") {
        casa_ = {a.inteiro(0, 0, 0, kMaximoCoordenada), a.inteiro(1, 0, 0, kMaximoCoordenada)};
    } else {
        ignorar(c);
    }
}

void InterpretadorZpl::terminar() {
    if (campo_.temDados || campo_.tipo == TipoCampo::Caixa) {
        avisar(QStringLiteral("Campo sem ^FS no fim da etiqueta: desenhado assim mesmo."));
        emitir();
    }
}

void InterpretadorZpl::ignorar(const ComandoZpl& comando) {
    const QString rotulo = comando.rotulo();
    if (!ignoradosVistos_.contains(rotulo)) {
        ignoradosVistos_.insert(rotulo);
        ignorados_.append(rotulo);
    }
}

void InterpretadorZpl::avisar(const QString& aviso) {
    if (avisados_.contains(aviso) || avisos_.size() > kMaximoAvisos)
        return;
    avisados_.insert(aviso);
    avisos_.append(avisos_.size() == kMaximoAvisos ? QStringLiteral("Outros avisos omitidos.")
                                                   : aviso);
}

void InterpretadorZpl::origem(const ArgumentosZpl& a, bool tipografado) {
    campo_.origem = {a.inteiro(0, 0, 0, kMaximoCoordenada), a.inteiro(1, 0, 0, kMaximoCoordenada)};
    campo_.tipografado = tipografado;
}

InterpretadorZpl::Fonte InterpretadorZpl::tamanhoFonte(char nome, int altura, int largura) const {
    Fonte f{nome, altura, largura};
    if (const FonteMapa* mapa = fonteMapa(nome)) {
        // Bitmap fonts grow by whole magnifications of their matrix, 1 to 10.
        const int mh =
            altura > 0 ? std::clamp((altura + mapa->altura / 2) / mapa->altura, 1, 10) : 0;
        const int ml =
            largura > 0 ? std::clamp((largura + mapa->largura / 2) / mapa->largura, 1, 10) : 0;
        f.altura = mapa->altura * (mh > 0 ? mh : ml > 0 ? ml : 1);
        f.largura = mapa->largura * (ml > 0 ? ml : mh > 0 ? mh : 1);
        return f;
    }
    // Scalable: a missing size follows the other.
    if (f.altura <= 0 && f.largura <= 0)
        f.altura = f.largura = 15;
    else if (f.altura <= 0)
        f.altura = f.largura;
    else if (f.largura <= 0)
        f.largura = f.altura;
    return f;
}

void InterpretadorZpl::fonte(char nome, const ArgumentosZpl& a) {
    campo_.orientacao = orientacao(a.letra(0, 'N'), 'N');
    campo_.fonte = tamanhoFonte(nome, a);
}

void InterpretadorZpl::fontePadrao(const ArgumentosZpl& a) {
    fontePadrao_ = tamanhoFonte(a.letra(0, fontePadrao_.nome), a);
}

// ^A and ^CF give the height and the width as their second and third parameters.
InterpretadorZpl::Fonte InterpretadorZpl::tamanhoFonte(char nome, const ArgumentosZpl& a) const {
    const int altura = a.inteiro(1, -1, 1, kMaximoCoordenada);
    const int largura = a.inteiro(2, -1, 1, kMaximoCoordenada);
    // Without sizes the font takes those of ^CF.
    if (altura < 0 && largura < 0)
        return tamanhoFonte(nome, fontePadrao_.altura, fontePadrao_.largura);
    return tamanhoFonte(nome, altura, largura);
}

void InterpretadorZpl::bloco(const ArgumentosZpl& a) {
    BlocoTexto::Parametros p;
    p.largura = a.inteiro(0, 0, 0, kMaximoCoordenada);
    p.linhas = a.inteiro(1, 1, 1, 9999);
    p.espaco = a.inteiro(2, 0, -9999, 9999);
    const char j = a.letra(3, 'L');
    p.justificacao = j == 'C' || j == 'R' || j == 'J' ? j : 'L';
    p.recuo = a.inteiro(4, 0, 0, 9999);
    campo_.bloco = p;
}

void InterpretadorZpl::dados(const QByteArray& bytes) {
    campo_.temDados = true;
    campo_.dados = bytes.left(kMaximoDados);
    if (bytes.size() > kMaximoDados)
        avisar(QStringLiteral("Dados de campo com mais de %1 bytes: o resto foi desprezado.")
                   .arg(kMaximoDados));
}

void InterpretadorZpl::caixa(const ArgumentosZpl& a) {
    Caixa& c = campo_.caixa;
    c.espessura = a.inteiro(2, 1, 1, kMaximoCoordenada);
    c.largura = std::max(c.espessura, a.inteiro(0, c.espessura, 1, kMaximoCoordenada));
    c.altura = std::max(c.espessura, a.inteiro(1, c.espessura, 1, kMaximoCoordenada));
    c.cor = a.letra(3, 'B') == 'W' ? 'W' : 'B';
    c.arredondamento = a.inteiro(4, 0, 0, 8);
    campo_.tipo = TipoCampo::Caixa;
}

void InterpretadorZpl::moduloBarras(const ArgumentosZpl& a) {
    modulo_ = a.inteiro(0, modulo_, 1, 10);
    razao_ = a.real(1, razao_, 2.0, 3.0);
    alturaBarras_ = a.inteiro(2, alturaBarras_, 1, kMaximoCoordenada);
}

void InterpretadorZpl::codigoBarras(const QByteArray& comando, const ArgumentosZpl& a) {
    using Tipo = CodigoBarrasZint::Tipo;
    Barras& b = campo_.barras;
    b = Barras{};
    b.comando = comando;
    b.orientacao = orientacao(a.letra(0, 'N'), 'N');
    b.pedido.modulo = modulo_;
    b.pedido.razao = razao_;
    b.pedido.altura = a.inteiro(1, alturaBarras_, 1, kMaximoCoordenada);
    b.legenda = a.sim(2, true);
    b.acima = a.sim(3, false);
    if (comando == "BC") {
        b.pedido.tipo = Tipo::Code128;
        if (a.sim(4, false))
            avisar(QStringLiteral("^BC: o dígito UCC (Mod 10) não é desenhado."));
        const char modo = a.letra(5, 'N');
        b.pedido.modo = modo == 'U' || modo == 'A' || modo == 'D' ? modo : 'N';
    } else if (comando == "BE") {
        b.pedido.tipo = Tipo::Ean13;
    } else if (comando == "B2") {
        b.pedido.tipo = Tipo::Interleaved2de5;
        b.pedido.digitoVerificador = a.sim(4, false);
    } else {
        // ^BQa,b,c,d: orientation (always normal), model, magnification, error correction.
        b.pedido.tipo = Tipo::QrCode;
        b.orientacao = 'N';
        b.legenda = false;
        b.acima = false;
        if (a.inteiro(1, 2, 1, 2) == 1)
            avisar(QStringLiteral("^BQ modelo 1 desenhado como modelo 2."));
        const int ampliacao = dpi_ >= 600 ? 6 : dpi_ >= 300 ? 3 : dpi_ >= 200 ? 2 : 1;
        b.pedido.modulo = a.inteiro(2, ampliacao, 1, 10);
        const char correcao = a.letra(3, 'Q');
        b.pedido.correcao = QByteArray("HQML").contains(correcao) ? correcao : 'Q';
    }
    campo_.tipo = TipoCampo::Barras;
}

QString InterpretadorZpl::texto() {
    const TextoCampoZpl::Texto t =
        TextoCampoZpl::decodificar(campo_.dados, campo_.indicadorHex, conjunto_);
    if (t.escapeInvalido)
        avisar(QStringLiteral("^FH: escape hexadecimal inválido, mantido como está."));
    if (t.utf8Invalido)
        avisar(QStringLiteral("Campo sob ^CI28 com bytes que não são UTF-8."));
    if (t.conjuntoAproximado)
        avisar(QStringLiteral("^CI%1: caracteres acima de 127 lidos como Windows-1252.")
                   .arg(conjunto_));
    return t.texto;
}

void InterpretadorZpl::emitir() {
    switch (campo_.tipo) {
    case TipoCampo::Caixa:
        emitirCaixa();
        break;
    case TipoCampo::Barras:
        if (campo_.temDados)
            emitirBarras(texto());
        break;
    case TipoCampo::Texto:
        if (campo_.temDados)
            emitirTexto(texto());
        break;
    }
    campo_ = Campo{};
}

FonteEtiqueta::Tamanho InterpretadorZpl::tamanhoTexto(const Fonte& f) {
    using Estilo = FonteEtiqueta::Estilo;
    Estilo estilo = Estilo::Condensada;
    if (fonteMapa(f.nome))
        estilo = Estilo::Monoespacada;
    else if (f.nome != '0')
        avisar(QStringLiteral("Fonte %1 desenhada como a fonte 0.").arg(QLatin1Char(f.nome)));
    return {double(f.altura), double(f.largura), estilo};
}

void InterpretadorZpl::emitirTexto(const QString& texto) {
    const FonteEtiqueta::Tamanho t = tamanhoTexto(campo_.fonte.value_or(fontePadrao_));
    if (const QString erro = fonte_.erro(t.estilo); !erro.isEmpty()) {
        avisar(erro);
        return;
    }
    const BlocoTexto::Disposicao d = campo_.bloco
                                         ? BlocoTexto::dispor(texto, fonte_, t, *campo_.bloco)
                                         : BlocoTexto::linhaUnica(texto, fonte_, t);
    // ^FT: the origin is the (last) line's baseline.
    const QPointF ajuste(0, campo_.tipografado ? -d.baseUltimaLinha : 0);
    const QTransform posicao = QTransform::fromTranslate(ajuste.x(), ajuste.y()) *
                               posicionar(campo_.origem + casa_, campo_.tipografado,
                                          campo_.orientacao, {d.largura, d.altura});
    const QRectF janela = posicao.inverted().mapRect(
        QRectF(0, 0, ZplRenderer::kMaximoPontos, ZplRenderer::kMaximoPontos));
    QPainterPath caminho = BlocoTexto::desenhar(d, fonte_, t, janela);
    caminho.translate(ajuste);
    adicionar(caminho, {d.largura, d.altura}, campo_.orientacao,
              campo_.reverso ? Tinta::Inversa : Tinta::Preta);
}

void InterpretadorZpl::emitirCaixa() {
    const Caixa& c = campo_.caixa;
    const QRectF fora(0, campo_.tipografado ? -c.altura : 0, c.largura, c.altura);
    const double raio = c.arredondamento * std::min(c.largura, c.altura) / 16.0;
    QPainterPath caminho;
    caminho.setFillRule(Qt::OddEvenFill);
    caminho.addRoundedRect(fora, raio, raio);
    if (2 * c.espessura < std::min(c.largura, c.altura)) {
        const double raioDentro = std::max(0.0, raio - c.espessura);
        caminho.addRoundedRect(fora.adjusted(c.espessura, c.espessura, -c.espessura, -c.espessura),
                               raioDentro, raioDentro);
    }
    const Tinta tinta = campo_.reverso ? Tinta::Inversa
                        : c.cor == 'W' ? Tinta::Branca
                                       : Tinta::Preta;
    adicionar(caminho, fora.size(), 'N', tinta);
}

void InterpretadorZpl::emitirBarras(const QString& texto) {
    Barras& b = campo_.barras;
    b.pedido.dados = texto;
    if (b.pedido.tipo == CodigoBarrasZint::Tipo::QrCode)
        b.pedido.dados = CodigoBarrasZint::dadosQr(texto, &b.pedido.correcao);
    if (b.pedido.tipo == CodigoBarrasZint::Tipo::Code128 && b.pedido.modo == 'N') {
        bool aproximado = false;
        CodigoBarrasZint::dadosCode128(texto, nullptr, &aproximado);
        if (aproximado)
            avisar(QStringLiteral("^BC: trocas de subconjunto do Code 128 feitas pela libzint."));
    }
    const CodigoBarrasZint::Simbolo s = CodigoBarrasZint::gerar(b.pedido);
    const QString rotulo = QLatin1Char('^') + QString::fromLatin1(b.comando);
    if (!s.erro.isEmpty()) {
        avisar(QStringLiteral("%1 não desenhado: %2").arg(rotulo, s.erro));
        return;
    }
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    double topoBarras = 0;
    double altura = s.altura;
    const FonteEtiqueta::Tamanho t{s.alturaLegenda, s.alturaLegenda, FonteEtiqueta::Estilo::Normal};
    if (b.legenda && !s.legendas.isEmpty() && fonte_.erro(t.estilo).isEmpty()) {
        // Above the bars, the line keeps the gap it has below them.
        const double abaixo = s.legendas.first().y - s.altura;
        const double base = FonteEtiqueta::linhaBase(t);
        if (b.acima)
            topoBarras = abaixo + s.alturaLegenda - base;
        for (const CodigoBarrasZint::Legenda& l : s.legendas) {
            const double largura = fonte_.largura(l.texto, t);
            const double x = l.alinhamento == 1   ? l.x
                             : l.alinhamento == 2 ? l.x - largura
                                                  : l.x - largura / 2;
            const double y = b.acima ? base : l.y;
            caminho.addPath(fonte_.linha(l.texto, t).translated(x, y));
        }
        altura = s.altura + abaixo + s.alturaLegenda - base;
    } else if (b.legenda && !s.legendas.isEmpty()) {
        avisar(fonte_.erro(t.estilo));
    }
    caminho.addPath(s.barras.translated(0, topoBarras));
    // ^FT puts the bars' bottom-left corner on the origin.
    if (campo_.tipografado)
        caminho.translate(0, -(topoBarras + s.altura));
    adicionar(caminho, {s.largura, altura}, b.orientacao,
              campo_.reverso ? Tinta::Inversa : Tinta::Preta);
}

void InterpretadorZpl::adicionar(QPainterPath caminho, QSizeF caixa, char orientacao, Tinta tinta) {
    const QPointF origem = campo_.origem + casa_;
    const Qt::FillRule regra = caminho.fillRule();
    QPainterPath posto = posicionar(origem, campo_.tipografado, orientacao, caixa).map(caminho);
    posto.setFillRule(regra);
    desenhos_.append({posto, tinta});
}

} // namespace korvo::labels
