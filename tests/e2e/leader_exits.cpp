// A process whose main thread ends while another thread runs on for 30 s.
#include <pthread.h>
#include <unistd.h>

namespace {

void* sleep_on(void*) {
    sleep(30);
    return nullptr;
}

}  // namespace

int main() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, sleep_on, nullptr) != 0) return 1;
    pthread_exit(nullptr);
}
