#include "labels/BlocoTexto.h"

#include <algorithm>

namespace korvo::labels {

namespace {

// "\&" ends a line; "\\" is a backslash.
QStringList paragrafos(const QString& texto) {
    QStringList lista{QString()};
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i) == QLatin1Char('\\') && i + 1 < texto.size()) {
            const QChar seguinte = texto.at(i + 1);
            if (seguinte == QLatin1Char('&')) {
                lista.append(QString());
                ++i;
                continue;
            }
            if (seguinte == QLatin1Char('\\'))
                ++i;
        }
        lista.last().append(texto.at(i));
    }
    return lista;
}

// The longest start of a word that fits, at least one character so that every line advances.
qsizetype caberPrefixo(const QString& palavra, double limite, const FonteEtiqueta& fonte,
                       const FonteEtiqueta::Tamanho& tamanho) {
    qsizetype baixo = 1;
    qsizetype alto = palavra.size();
    while (baixo < alto) {
        const qsizetype meio = (baixo + alto + 1) / 2;
        if (fonte.largura(palavra.left(meio), tamanho) <= limite)
            baixo = meio;
        else
            alto = meio - 1;
    }
    return baixo;
}

class Quebra {
public:
    Quebra(const FonteEtiqueta& fonte, const FonteEtiqueta::Tamanho& tamanho,
           const BlocoTexto::Parametros& p)
        : fonte_(fonte), tamanho_(tamanho), p_(p),
          espaco_(fonte.largura(QStringLiteral(" "), tamanho)) {}

    void paragrafo(const QString& texto) {
        const qsizetype antes = linhas.size();
        for (QString palavra : texto.split(QLatin1Char(' '))) {
            double largura = fonte_.largura(palavra, tamanho_);
            for (;;) {
                const double total = vazia_ ? largura : larguraLinha_ + espaco_ + largura;
                if (p_.largura <= 0 || total <= limite()) {
                    linha_ += (vazia_ ? QString() : QStringLiteral(" ")) + palavra;
                    larguraLinha_ = total;
                    vazia_ = false;
                    break;
                }
                if (!vazia_) {
                    fecharLinha();
                    continue;
                }
                // Alone and still too wide: the word is cut.
                const qsizetype n = caberPrefixo(palavra, limite(), fonte_, tamanho_);
                linha_ = palavra.left(n);
                fecharLinha();
                palavra = palavra.mid(n);
                if (palavra.isEmpty())
                    break;
                largura = fonte_.largura(palavra, tamanho_);
            }
        }
        // An empty paragraph ("\&\&") is a blank line.
        if (!vazia_ || linhas.size() == antes)
            fecharLinha();
    }

    QStringList linhas;

private:
    double limite() const { return p_.largura - (linhas.isEmpty() ? 0 : std::max(0, p_.recuo)); }
    void fecharLinha() {
        linhas.append(linha_);
        linha_.clear();
        larguraLinha_ = 0;
        vazia_ = true;
    }

    const FonteEtiqueta& fonte_;
    const FonteEtiqueta::Tamanho& tamanho_;
    const BlocoTexto::Parametros& p_;
    double espaco_;
    QString linha_;
    double larguraLinha_ = 0;
    bool vazia_ = true;
};

// Justified: the spaces of the line share what it lacks of the width.
QPainterPath linhaJustificada(const QString& linha, double largura, const FonteEtiqueta& fonte,
                              const FonteEtiqueta::Tamanho& tamanho) {
    const QStringList palavras = linha.split(QLatin1Char(' '));
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    if (palavras.size() < 2)
        return fonte.linha(linha, tamanho);
    double ocupado = 0;
    for (const QString& p : palavras)
        ocupado += fonte.largura(p, tamanho);
    const double vao =
        std::max(0.0, (largura - ocupado) / static_cast<double>(palavras.size() - 1));
    double x = 0;
    for (const QString& p : palavras) {
        caminho.addPath(fonte.linha(p, tamanho).translated(x, 0));
        x += fonte.largura(p, tamanho) + vao;
    }
    return caminho;
}

} // namespace

QStringList BlocoTexto::quebrar(const QString& texto, const FonteEtiqueta& fonte,
                                const FonteEtiqueta::Tamanho& tamanho,
                                const Parametros& parametros) {
    Quebra quebra(fonte, tamanho, parametros);
    for (const QString& paragrafo : paragrafos(texto))
        quebra.paragrafo(paragrafo);
    return quebra.linhas;
}

BlocoTexto::Disposicao BlocoTexto::dispor(const QString& texto, const FonteEtiqueta& fonte,
                                          const FonteEtiqueta::Tamanho& tamanho,
                                          const Parametros& parametros) {
    Disposicao d;
    d.caminho.setFillRule(Qt::WindingFill);
    const QStringList linhas = quebrar(texto, fonte, tamanho, parametros);
    const int maximo = std::max(1, parametros.linhas);
    const double passo = std::max(1.0, tamanho.altura + parametros.espaco);
    const double base = FonteEtiqueta::linhaBase(tamanho);
    double larguraMaior = 0;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const double recuo = i > 0 ? std::max(0, parametros.recuo) : 0;
        const double largura = fonte.largura(linhas.at(i), tamanho);
        larguraMaior = std::max(larguraMaior, recuo + largura);
        const double util = parametros.largura - recuo;
        double x = recuo;
        if (parametros.justificacao == 'C')
            x += (util - largura) / 2;
        else if (parametros.justificacao == 'R')
            x += util - largura;
        const double y = static_cast<double>(std::min<qsizetype>(i, maximo - 1)) * passo + base;
        const bool justificar = parametros.justificacao == 'J' && parametros.largura > 0 &&
                                i + 1 < linhas.size() && i + 1 < maximo;
        const QPainterPath linha = justificar ? linhaJustificada(linhas.at(i), util, fonte, tamanho)
                                              : fonte.linha(linhas.at(i), tamanho);
        d.caminho.addPath(linha.translated(parametros.largura > 0 ? x : recuo, y));
    }
    const qsizetype usadas = std::min<qsizetype>(std::max<qsizetype>(linhas.size(), 1), maximo);
    d.largura = parametros.largura > 0 ? parametros.largura : larguraMaior;
    d.altura = static_cast<double>(maximo) * passo;
    d.baseUltimaLinha = static_cast<double>(usadas - 1) * passo + base;
    return d;
}

} // namespace korvo::labels
