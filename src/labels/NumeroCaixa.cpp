#include "labels/NumeroCaixa.h"

#include "host/U_KORVO.h"
#include "labels/LabelsLog.h"
#include "labels/LabelsStatements.h"
#include "platform/Error.h"
#include "platform/TextFormat.h"
#include "platform/db/Query.h"

#include <QLocale>

#include <cmath>

namespace korvo::labels {

namespace {

const QString kMascaraPadrao = QStringLiteral("00000000");
const QString kMascaraFabrica = QStringLiteral("000");

// The sections of a picture, split at ";" outside quotes.
QStringList secoes(const QString& mascara) {
    QStringList partes{QString()};
    QChar aspas;
    for (const QChar c : mascara) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
        } else if (c == QLatin1Char(';')) {
            partes.append(QString());
            continue;
        }
        partes.last().append(c);
    }
    return partes;
}

// The value with the given decimals, halves rounded away from zero.
QString comDecimais(double valor, int decimais) {
    const double escala = std::pow(10.0, decimais);
    const double inteiro = std::round(valor * escala);
    if (inteiro >= 9e15)
        return QString::number(valor, 'f', decimais);
    QString digitos = QString::number(static_cast<qint64>(inteiro));
    if (decimais == 0)
        return digitos;
    while (digitos.size() <= decimais)
        digitos.prepend(QLatin1Char('0'));
    return digitos.left(digitos.size() - decimais) + QLatin1Char('.') + digitos.right(decimais);
}

// One section of a picture, read once: where its digits go and what it copies.
struct Figura {
    struct Item {
        bool digito = false;
        QString literal;
    };
    QList<Item> inteira;
    QList<Item> decimal;
    int digitosInteiros = 0;
    int minimoInteiros = 0;
    int minimoDecimais = 0;
    int maximoDecimais = 0;
    bool temPonto = false;
    bool agrupa = false;

    explicit Figura(const QString& secao) {
        QChar aspas;
        bool zeroVisto = false;
        for (const QChar c : secao) {
            QList<Item>& destino = temPonto ? decimal : inteira;
            if (!aspas.isNull()) {
                if (c == aspas)
                    aspas = QChar();
                else
                    destino.append(Item{false, QString(c)});
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                aspas = c;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                destino.append(Item{true, {}});
                if (temPonto) {
                    ++maximoDecimais;
                    if (c == QLatin1Char('0'))
                        minimoDecimais = maximoDecimais;
                } else {
                    ++digitosInteiros;
                    zeroVisto = zeroVisto || c == QLatin1Char('0');
                    if (zeroVisto)
                        ++minimoInteiros;
                }
            } else if (c == QLatin1Char('.') && !temPonto) {
                temPonto = true;
            } else if (c == QLatin1Char(',') && !temPonto) {
                agrupa = true;
            } else {
                destino.append(Item{false, QString(c)});
            }
        }
    }

    QString escrever(double valor) const {
        const QLocale locale;
        const QString fixo = comDecimais(std::fabs(valor), maximoDecimais);
        const qsizetype ponto = fixo.indexOf(QLatin1Char('.'));
        QString digitos = ponto < 0 ? fixo : fixo.left(ponto);
        QString decimais = ponto < 0 ? QString() : fixo.mid(ponto + 1);
        while (decimais.size() > minimoDecimais && decimais.endsWith(QLatin1Char('0')))
            decimais.chop(1);
        if (digitos == QLatin1String("0"))
            digitos.clear();
        while (digitos.size() < minimoInteiros)
            digitos.prepend(QLatin1Char('0'));

        QString saida;
        qsizetype proximo = 0;
        auto escreverDigito = [&] {
            saida.append(digitos.at(proximo++));
            const qsizetype restantes = digitos.size() - proximo;
            if (agrupa && restantes > 0 && restantes % 3 == 0)
                saida.append(locale.groupSeparator());
        };
        // Digits align to the right of the placeholders; those that do not fit go before the
        // first one.
        const qsizetype sobra = digitos.size() - digitosInteiros;
        qsizetype casaInteira = 0;
        for (const Item& item : inteira) {
            if (!item.digito) {
                saida.append(item.literal);
                continue;
            }
            if (casaInteira == 0) {
                for (qsizetype i = 0; i < sobra; ++i)
                    escreverDigito();
            }
            if (casaInteira + sobra >= 0)
                escreverDigito();
            ++casaInteira;
        }
        if (digitosInteiros == 0) {
            while (proximo < digitos.size())
                escreverDigito();
        }
        if (!decimais.isEmpty())
            saida.append(locale.decimalPoint());
        int casa = 0;
        for (const Item& item : decimal) {
            if (!item.digito)
                saida.append(item.literal);
            else if (casa < decimais.size())
                saida.append(decimais.at(casa++));
        }
        return saida;
    }
};

} // namespace

QString NumeroCaixa::FormatarNumero(double valor, const QString& mascara) {
    const QStringList partes = secoes(mascara);
    QString secao = partes.at(0);
    QString sinal;
    if (valor < 0) {
        if (partes.size() > 1 && !partes.at(1).isEmpty())
            secao = partes.at(1);
        else
            sinal = QStringLiteral("-");
    } else if (valor == 0 && partes.size() > 2 && !partes.at(2).isEmpty()) {
        secao = partes.at(2);
    }
    return sinal + Figura(secao).escrever(valor);
}

QString NumeroCaixa::GerarNumeroCaixa(db::Database& database, double idLinhaProducao,
                                      QString& codigoFabrica) {
    try {
        db::Query linha(database, LabelsStatements::CodigoFabricaLinha);
        linha.setParam(QStringLiteral("id_linha_producao"), idLinhaProducao);
        linha.open();
        codigoFabrica = linha.field(QStringLiteral("codigo_fabrica")).asString();
    } catch (const std::exception& e) {
        qCWarning(lcLabels) << "Factory code of line" << idLinhaProducao << "not read:" << e.what();
    }
    try {
        const Variant empresa = host::U_KORVO::BuscaValor(
            QStringLiteral("KORVO_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
            QStringLiteral("ID_LINHA_PRODUCAO"), Variant(idLinhaProducao));
        db::Query parametros(database, LabelsStatements::ParametroNumeroEtiqueta);
        parametros.setParam(QStringLiteral("codigo_empresa"), empresa.isNullOrUnassigned()
                                                                  ? Variant::null()
                                                                  : Variant(empresa.toDouble()));
        parametros.open();
        QString mascara = parametros.field(QStringLiteral("formato_numero_caixa")).asString();
        if (mascara.isEmpty())
            mascara = kMascaraPadrao;
        const double numero =
            host::U_KORVO::ProximoSequencial(QStringLiteral("KORVO_PCP.SQ_NUMERO_CAIXA"));
        QString resultado = FormatarNumero(numero, mascara);
        if (parametros.field(QStringLiteral("imprime_empresa")).asInteger() == 1) {
            bool ok = false;
            const double fabrica = TextFormat::parseNumber(codigoFabrica, &ok);
            if (!ok)
                throw Error(QStringLiteral("'") + codigoFabrica +
                            QStringLiteral("' is not a valid floating point value"));
            resultado += FormatarNumero(fabrica, kMascaraFabrica);
        }
        return resultado;
    } catch (const std::exception& e) {
        qCWarning(lcLabels) << "Box number of line" << idLinhaProducao << "not built:" << e.what();
        return {};
    }
}

} // namespace korvo::labels
