#include "ImpressoraQueDerruba.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::labels::test {

namespace {

constexpr int kVigia = 100;            // ms between looks at the stop flag
constexpr int kLimiteEtiqueta = 30000; // a guard against a sender that never sends

bool aguardarLeitura(int descritor, int limiteMs) {
    pollfd p{descritor, POLLIN, 0};
    return ::poll(&p, 1, limiteMs) > 0;
}

} // namespace

ImpressoraQueDerruba::ImpressoraQueDerruba() {
    servidor_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (servidor_ < 0 ||
        ::bind(servidor_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(servidor_, 4) != 0 ||
        ::getsockname(servidor_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        return; // endereco() then names port 0, which nothing accepts
    porta_ = ntohs(endereco.sin_port);
    thread_ = std::thread([this] { atender(); });
}

ImpressoraQueDerruba::~ImpressoraQueDerruba() {
    parar_ = true;
    if (thread_.joinable())
        thread_.join();
    if (servidor_ >= 0)
        ::close(servidor_);
}

QString ImpressoraQueDerruba::endereco() const {
    return QStringLiteral("tcp://127.0.0.1:") + QString::number(porta_);
}

void ImpressoraQueDerruba::atender() {
    while (!parar_) {
        if (!aguardarLeitura(servidor_, kVigia))
            continue;
        const int cliente = ::accept(servidor_, nullptr, nullptr);
        if (cliente < 0)
            continue;
        char espiada = 0;
        if (aguardarLeitura(cliente, kLimiteEtiqueta) &&
            ::recv(cliente, &espiada, 1, MSG_PEEK) == 1)
            ++derrubadas_;
        // No lingering: closing sends a reset, and the unread label is gone.
        const linger semEspera{1, 0};
        ::setsockopt(cliente, SOL_SOCKET, SO_LINGER, &semEspera, sizeof semEspera);
        ::close(cliente);
    }
}

} // namespace korvo::labels::test
