#include "labels/ExecutorEtiquetas.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using korvo::labels::ExecutorEtiquetas;
using namespace std::chrono_literals;

namespace {

// The thread a job ran on, once it has run.
std::thread::id executarEsperando(ExecutorEtiquetas& executor) {
    std::promise<std::thread::id> onde;
    auto futuro = onde.get_future();
    executor.executar([&onde] { onde.set_value(std::this_thread::get_id()); });
    EXPECT_EQ(futuro.wait_for(10s), std::future_status::ready);
    return futuro.get();
}

// A job that holds its thread until released, as a printer that does not answer. Shared with the
// job, which may still be leaving it after the test has ended.
struct Trava {
    std::mutex mutex;
    std::condition_variable mudou;
    std::thread::id thread;
    bool comecou = false;
    bool liberada = false;

    static std::function<void()> trabalho(const std::shared_ptr<Trava>& trava) {
        return [trava] {
            std::unique_lock l(trava->mutex);
            trava->thread = std::this_thread::get_id();
            trava->comecou = true;
            trava->mudou.notify_all();
            trava->mudou.wait(l, [&] { return trava->liberada; });
        };
    }
    std::thread::id aguardarInicio() {
        std::unique_lock l(mutex);
        EXPECT_TRUE(mudou.wait_for(l, 10s, [this] { return comecou; }));
        return thread;
    }
    void liberar() {
        std::lock_guard l(mutex);
        liberada = true;
        mudou.notify_all();
    }
};

TEST(ExecutorEtiquetas, JobsOneAfterTheOtherShareOneThreadThatIsNotTheCallers) {
    // Marks the thread itself: a new thread may get the id of one that has ended.
    static thread_local bool marcada = false;
    ExecutorEtiquetas executor;
    std::promise<void> primeira;
    executor.executar([&primeira] {
        marcada = true;
        primeira.set_value();
    });
    ASSERT_EQ(primeira.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(marcada);
    // The kept thread may still be finishing the job it signalled from; it is idle soon after.
    bool mesma = false;
    for (int tentativa = 0; tentativa < 100 && !mesma; ++tentativa) {
        std::promise<bool> segunda;
        auto resposta = segunda.get_future();
        executor.executar([&segunda] { segunda.set_value(marcada); });
        ASSERT_EQ(resposta.wait_for(10s), std::future_status::ready);
        mesma = resposta.get();
        if (!mesma)
            std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(mesma);
}

TEST(ExecutorEtiquetas, AJobNeverWaitsBehindABusyOneAndDestroyingDoesNotWaitForIt) {
    auto trava = std::make_shared<Trava>();
    {
        ExecutorEtiquetas executor;
        executor.executar(Trava::trabalho(trava));
        const std::thread::id presa = trava->aguardarInicio();
        const std::thread::id outra = executarEsperando(executor);
        EXPECT_NE(outra, presa);
        EXPECT_NE(outra, std::this_thread::get_id());
    } // the busy thread is left to end on its own
    trava->liberar();
}

} // namespace
