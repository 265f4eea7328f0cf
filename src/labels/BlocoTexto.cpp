#include "labels/BlocoTexto.h"

#include <QHash>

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

// Greedy line breaking, in one pass over the text: each word is measured once, and a word
// wider than the block is cut character by character.
class Quebra {
public:
    Quebra(const FonteEtiqueta& fonte, const FonteEtiqueta::Tamanho& tamanho,
           const BlocoTexto::Parametros& p)
        : fonte_(fonte), tamanho_(tamanho), p_(p),
          espaco_(fonte.largura(QStringLiteral(" "), tamanho)) {}

    void paragrafo(const QString& texto) {
        const qsizetype antes = linhas.size();
        for (const QString& palavra : texto.split(QLatin1Char(' '))) {
            const double largura = fonte_.largura(palavra, tamanho_);
            if (!vazia_ && !cabe(larguraLinha_ + espaco_ + largura))
                fecharLinha();
            if (vazia_ && !cabe(largura)) {
                cortar(palavra);
                continue;
            }
            linha_ += (vazia_ ? QString() : QStringLiteral(" ")) + palavra;
            larguraLinha_ += (vazia_ ? 0 : espaco_) + largura;
            vazia_ = false;
        }
        // An empty paragraph ("\&\&") is a blank line.
        if (!vazia_ || linhas.size() == antes)
            fecharLinha();
    }

    QStringList linhas;

private:
    double limite() const { return p_.largura - (linhas.isEmpty() ? 0 : std::max(0, p_.recuo)); }
    bool cabe(double largura) const { return p_.largura <= 0 || largura <= limite(); }

    // Pieces as wide as the block, at least one character each; the last piece stays open for
    // the words that follow.
    void cortar(const QString& palavra) {
        for (qsizetype i = 0; i < palavra.size();) {
            const qsizetype n = palavra.at(i).isHighSurrogate() && i + 1 < palavra.size() ? 2 : 1;
            const QString caractere = palavra.mid(i, n);
            auto it = larguras_.find(caractere);
            if (it == larguras_.end())
                it = larguras_.insert(caractere, fonte_.largura(caractere, tamanho_));
            if (!vazia_ && !cabe(larguraLinha_ + *it))
                fecharLinha();
            linha_ += caractere;
            larguraLinha_ += *it;
            vazia_ = false;
            i += n;
        }
    }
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
    QHash<QString, double> larguras_;
    QString linha_;
    double larguraLinha_ = 0;
    bool vazia_ = true;
};

// The band a line's glyphs can cover around its baseline, with room for accents above the cell.
bool linhaNaJanela(const BlocoTexto::Linha& linha, double altura, const QRectF& janela) {
    return janela.isNull() || (linha.base.y() + altura >= janela.top() &&
                               linha.base.y() - 2 * altura <= janela.bottom());
}

// Justified: the spaces of the line share what it lacks of the width.
QPainterPath linhaJustificada(const BlocoTexto::Linha& linha, const FonteEtiqueta& fonte,
                              const FonteEtiqueta::Tamanho& tamanho, const QRectF& janela) {
    const QStringList palavras = linha.texto.split(QLatin1Char(' '));
    double ocupado = 0;
    for (const QString& p : palavras)
        ocupado += fonte.largura(p, tamanho);
    const double vao =
        palavras.size() < 2
            ? 0
            : std::max(0.0, (linha.justificada - ocupado) / double(palavras.size() - 1));
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    double x = linha.base.x();
    for (const QString& p : palavras) {
        const QPointF ponto(x, linha.base.y());
        caminho.addPath(fonte.linha(p, tamanho, janela.translated(-ponto)).translated(ponto));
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
        if (parametros.largura > 0 && parametros.justificacao == 'C')
            x += (util - largura) / 2;
        else if (parametros.largura > 0 && parametros.justificacao == 'R')
            x += util - largura;
        const double y = double(std::min<qsizetype>(i, maximo - 1)) * passo + base;
        const bool justificar = parametros.justificacao == 'J' && parametros.largura > 0 &&
                                i + 1 < linhas.size() && i + 1 < maximo;
        d.linhas.append({linhas.at(i), QPointF(x, y), justificar ? util : 0.0});
    }
    const qsizetype usadas = std::min<qsizetype>(std::max<qsizetype>(linhas.size(), 1), maximo);
    d.largura = parametros.largura > 0 ? parametros.largura : larguraMaior;
    d.altura = double(maximo) * passo;
    d.baseUltimaLinha = double(usadas - 1) * passo + base;
    return d;
}

BlocoTexto::Disposicao BlocoTexto::linhaUnica(const QString& texto, const FonteEtiqueta& fonte,
                                              const FonteEtiqueta::Tamanho& tamanho) {
    Disposicao d;
    const double base = FonteEtiqueta::linhaBase(tamanho);
    d.linhas.append({texto, QPointF(0, base), 0.0});
    d.largura = fonte.largura(texto, tamanho);
    d.altura = tamanho.altura;
    d.baseUltimaLinha = base;
    return d;
}

QPainterPath BlocoTexto::desenhar(const Disposicao& disposicao, const FonteEtiqueta& fonte,
                                  const FonteEtiqueta::Tamanho& tamanho, const QRectF& janela) {
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    for (const Linha& linha : disposicao.linhas) {
        if (!linhaNaJanela(linha, tamanho.altura, janela))
            continue;
        if (linha.justificada > 0) {
            caminho.addPath(linhaJustificada(linha, fonte, tamanho, janela));
            continue;
        }
        const QRectF local = janela.isNull() ? janela : janela.translated(-linha.base);
        caminho.addPath(fonte.linha(linha.texto, tamanho, local).translated(linha.base));
    }
    return caminho;
}

} // namespace korvo::labels
