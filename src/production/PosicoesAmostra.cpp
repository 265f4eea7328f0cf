#include "production/PosicoesAmostra.h"

namespace korvo::production {

void PosicoesAmostra::semear() {
    std::random_device fonte;
    gerador_.seed(fonte());
}

void PosicoesAmostra::semear(std::uint32_t semente) {
    gerador_.seed(semente);
}

void PosicoesAmostra::sortear(int primeira, int intervalo, int quantidade) {
    posicoes_.clear();
    int de = primeira + 1;
    int ate = de + intervalo;
    for (int k = 0; k < quantidade; ++k) {
        const int posicao = uniforme(de, ate);
        posicoes_.append(posicao);
        de = posicao + 2;
        ate = de + intervalo;
    }
}

// A whole number with de <= n < ate; de itself when the window is empty.
int PosicoesAmostra::uniforme(int de, int ate) {
    if (ate <= de)
        return de;
    return std::uniform_int_distribution<int>(de, ate - 1)(gerador_);
}

} // namespace korvo::production
