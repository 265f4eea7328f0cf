#pragma once

#include <QList>

#include <cstdint>
#include <random>

namespace korvo::production {

// The randomly drawn sample positions of the separation lot that the cycle opened last, and the
// pseudo-random generator they are drawn with. Kept in memory only: a restarted cycle has none.
class PosicoesAmostra {
public:
    // Seeds the generator once per cycle; tests pass a fixed seed.
    void semear();
    void semear(std::uint32_t semente);

    // Draws the positions of a new lot: n positions, the first from primeira + 1 on, each in a
    // window of intervalo boxes that starts two after the previous position.
    void sortear(int primeira, int intervalo, int quantidade);
    bool contem(int sequencia) const { return posicoes_.contains(sequencia); }
    const QList<int>& posicoes() const { return posicoes_; }
    void limpar() { posicoes_.clear(); }

private:
    int uniforme(int de, int ate);

    std::mt19937 gerador_;
    QList<int> posicoes_;
};

} // namespace korvo::production
