#pragma once

// The core of the application model: objects and boxes, errors, delegates and events, asynchronous
// operations on the user-interface dispatcher, addresses and type names. Everything else in the
// platform and the app is built from these; there is exactly one of each.

#include <array>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace Windows::Foundation {

// ---------------------------------------------------------------------------------------------
// Objects

// The root of everything that can be handed around as "an object". Interfaces derive from it
// virtually, so a class that implements several of them is still one object. Objects live in
// std::shared_ptr; the enable_shared_from_this base lets an object hand itself out as a sender.
struct IInspectable : std::enable_shared_from_this<IInspectable> {
    virtual ~IInspectable() = default;
};

// A type is identified by its std::type_index.
using TypeName = std::type_index;

template <class T> TypeName TypeOf() {
    return TypeName(typeid(T));
}
// The run-time type of an object, that is, its most derived class.
inline TypeName TypeOf(IInspectable const& object) {
    return TypeName(typeid(object));
}

// ---------------------------------------------------------------------------------------------
// Errors: one type per kind of failure, so that callers and tests can catch the exact kind.

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InvalidCastException : public Exception {
public:
    explicit InvalidCastException(std::string const& message = "Specified cast is not valid.")
        : Exception(message) {}
};

class NullReferenceException : public Exception {
public:
    explicit NullReferenceException(
        std::string const& message = "Object reference not set to an instance of an object.")
        : Exception(message) {}
};

class OverflowException : public Exception {
public:
    explicit OverflowException(
        std::string const& message = "Arithmetic operation resulted in an overflow.")
        : Exception(message) {}
};

class NotImplementedException : public Exception {
public:
    explicit NotImplementedException(
        std::string const& message = "The method or operation is not implemented.")
        : Exception(message) {}
};

class NotSupportedException : public Exception {
public:
    explicit NotSupportedException(
        std::string const& message = "Specified method is not supported.")
        : Exception(message) {}
};

class InvalidOperationException : public Exception {
public:
    explicit InvalidOperationException(std::string const& message) : Exception(message) {}
};

// An argument error carries the message proper and, where one is named, the parameter.
class ArgumentException : public Exception {
public:
    explicit ArgumentException(std::string message, std::optional<std::string> paramName = {});
    std::string const& Message() const noexcept { return _message; }
    std::optional<std::string> const& ParamName() const noexcept { return _paramName; }

private:
    std::string _message;
    std::optional<std::string> _paramName;
};

// A map was asked to add a key it already holds.
class DuplicateKeyException : public ArgumentException {
public:
    explicit DuplicateKeyException(std::string const& key);
};

// A map was handed a null key.
class NullKeyException : public ArgumentException {
public:
    NullKeyException();
};

// ---------------------------------------------------------------------------------------------
// Boxes: value types travel as objects in a Box<T>.

// The value of a box, seen as a plain scalar, for conversions that accept any number, Boolean or
// text. An enumeration shows as its underlying number.
using Scalar = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string>;

struct IPropertyValue : virtual IInspectable {
    virtual Scalar GetScalar() const = 0;
    virtual bool IsEnumeration() const = 0;
    virtual TypeName ValueType() const = 0;
};

template <class T> struct Box final : IPropertyValue {
    explicit Box(T value) : Value(std::move(value)) {}

    Scalar GetScalar() const override {
        if constexpr (std::is_same_v<T, bool>) {
            return Value;
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            if constexpr (std::is_signed_v<U>)
                return static_cast<std::int64_t>(Value);
            else
                return static_cast<std::uint64_t>(Value);
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            return static_cast<std::int64_t>(Value);
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<std::uint64_t>(Value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(Value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return Value;
        } else {
            return std::monostate{};
        }
    }
    bool IsEnumeration() const override { return std::is_enum_v<T>; }
    TypeName ValueType() const override { return TypeOf<T>(); }

    T const Value;
};

template <class T> std::shared_ptr<IInspectable> box(T value) {
    if constexpr (std::is_convertible_v<T, std::string_view> && !std::is_same_v<T, std::string>)
        return std::make_shared<Box<std::string>>(std::string(value));
    else
        return std::make_shared<Box<T>>(std::move(value));
}

// The value in a box; null is a null-reference error, a box of another type an invalid cast.
template <class T> T unbox(std::shared_ptr<IInspectable> const& object) {
    if (!object)
        throw NullReferenceException();
    if (auto const* boxed = dynamic_cast<Box<T> const*>(object.get()))
        return boxed->Value;
    throw InvalidCastException();
}

template <class T> std::optional<T> try_unbox(std::shared_ptr<IInspectable> const& object) {
    if (auto const* boxed = dynamic_cast<Box<T> const*>(object.get()))
        return boxed->Value;
    return std::nullopt;
}

// A required cast: null passes through, an object of another kind is an invalid cast.
template <class T, class U> std::shared_ptr<T> as(std::shared_ptr<U> const& object) {
    if (!object)
        return nullptr;
    if (auto result = std::dynamic_pointer_cast<T>(object))
        return result;
    throw InvalidCastException();
}

// An optional cast: null when the object is null or of another kind.
template <class T, class U> std::shared_ptr<T> try_as(std::shared_ptr<U> const& object) noexcept {
    return std::dynamic_pointer_cast<T>(object);
}

// Creates an object. Platform classes that must know when they are fully constructed (an element
// asking the host for its peer, the application object becoming the running one) define
// final_construct(), which runs once the object is owned by its shared_ptr. Create platform
// objects with make<T>() rather than std::make_shared.
template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (requires(T & t) { t.final_construct(); })
        object->final_construct();
    return object;
}

// The shared reference to an object from inside one of its members.
template <class T> std::shared_ptr<T> get_self(T* object) {
    return std::dynamic_pointer_cast<T>(object->shared_from_this());
}
template <class T> std::shared_ptr<T const> get_self(T const* object) {
    return std::dynamic_pointer_cast<T const>(object->shared_from_this());
}

// ---------------------------------------------------------------------------------------------
// One-time work

// Work done once however many threads ask for it. The first caller runs it and the others wait
// for that run; once a run has completed, every later call returns at once. A run that throws has
// not completed: its error goes to that caller, and the next call runs the work again. A call made
// from inside the run, on the running thread, returns at once without waiting for itself.
//
// Not std::call_once: its exceptional path hangs under some runtimes (ThreadSanitizer among them),
// and it has no answer for a run that asks for itself.
class Once {
public:
    Once() = default;
    Once(Once const&) = delete;
    Once& operator=(Once const&) = delete;

    bool IsDone() const noexcept { return _done.load(std::memory_order_acquire); }

    // True when the work has completed; false only for a call from inside the run itself.
    template <class F> bool Call(F&& work) {
        if (IsDone())
            return true;
        auto const self = std::this_thread::get_id();
        std::unique_lock lock(_lock);
        if (_runner == self)
            return false;
        _finished.wait(lock, [&] { return IsDone() || _runner == std::thread::id(); });
        if (IsDone())
            return true;
        _runner = self;
        lock.unlock();
        try {
            std::forward<F>(work)();
        } catch (...) {
            End(false);
            throw;
        }
        End(true);
        return true;
    }

private:
    void End(bool done) {
        {
            std::lock_guard guard(_lock);
            _runner = std::thread::id();
            if (done)
                _done.store(true, std::memory_order_release);
        }
        _finished.notify_all();
    }

    std::atomic<bool> _done{false};
    std::mutex _lock;
    std::condition_variable _finished;
    std::thread::id _runner;
};

// ---------------------------------------------------------------------------------------------
// Lazily created values

// A value made by its factory on the first read and the same value on every later read. The first
// readers on several threads wait for one run of the factory and all get its result. A factory
// that throws stores nothing: its error goes to that reader, and the next read runs it again. A
// factory that reads its own value is an invalid operation.
template <class T> class Lazy {
public:
    Lazy() = default;
    explicit Lazy(std::function<T()> factory)
        : _state(std::make_shared<State>(std::move(factory))) {}

    explicit operator bool() const noexcept { return static_cast<bool>(_state); }
    bool IsValueCreated() const noexcept { return _state && _state->made.IsDone(); }

    T const& Value() const {
        if (!_state)
            throw NullReferenceException();
        if (!_state->made.Call([this] { _state->value.emplace(_state->factory()); }))
            throw InvalidOperationException("The value's factory read the value it is making.");
        return *_state->value;
    }

private:
    struct State {
        explicit State(std::function<T()> f) : factory(std::move(f)) {}
        std::function<T()> factory;
        Once made;
        std::optional<T> value;
    };
    std::shared_ptr<State> _state;
};

// ---------------------------------------------------------------------------------------------
// Delegates

template <class Signature> class Delegate;

// A callable with an identity. Two delegates made for the same target and the same member
// function (or for the same free function) compare equal, so a handler can be removed by
// building it again. A delegate over a lambda equals only its own copies.
//
// A delegate over a shared_ptr target keeps the target alive; one over a raw pointer does not and
// is meant for targets that own the event source. One over a weak_ptr does not keep the target
// alive either, and once the target is gone a call does nothing; while a call runs, it holds the
// target.
template <class... Args> class Delegate<void(Args...)> {
public:
    Delegate() noexcept = default;
    Delegate(std::nullptr_t) noexcept {}

    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_v<F&, Args...>) Delegate(F&& callable)
        : _impl(std::make_shared<Impl>(std::forward<F>(callable))) {}

    Delegate(void (*function)(Args...)) {
        if (function)
            _impl = std::make_shared<Impl>(
                function, Identity::Of(static_cast<void const*>(nullptr), function));
    }

    template <class T, class C, class R, class... P>
    requires std::derived_from<T, C> Delegate(std::shared_ptr<T> target, R (C::*member)(P...))
        : _impl(MakeBound(std::move(target), member)) {}

    template <class T, class C, class R, class... P>
    requires std::derived_from<T, C> Delegate(std::shared_ptr<T> target, R (C::*member)(P...) const)
        : _impl(MakeBound(std::move(target), member)) {}

    template <class T, class C, class R, class... P>
    requires std::derived_from<T, C> Delegate(std::weak_ptr<T> target, R (C::*member)(P...))
        : _impl(MakeWeak(std::move(target), member)) {}

    template <class T, class C, class R, class... P>
    requires std::derived_from<T, C> Delegate(T* target, R (C::*member)(P...))
        : _impl(MakeBound(target, member)) {}

    template <class T, class C, class R, class... P>
    requires std::derived_from<T, C> Delegate(T* target, R (C::*member)(P...) const)
        : _impl(MakeBound(target, member)) {}

    // Calling an empty delegate is a null-reference error.
    void operator()(Args... args) const {
        if (!_impl)
            throw NullReferenceException();
        _impl->call(std::forward<Args>(args)...);
    }

    explicit operator bool() const noexcept { return static_cast<bool>(_impl); }

    friend bool operator==(Delegate const& a, Delegate const& b) noexcept {
        if (a._impl == b._impl)
            return true;
        if (!a._impl || !b._impl)
            return false;
        return a._impl->id && b._impl->id && *a._impl->id == *b._impl->id;
    }

private:
    struct Identity {
        void const* target = nullptr;
        std::type_info const* kind = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> member{};

        template <class T, class M> static Identity Of(T* target, M member) {
            static_assert(sizeof(M) <= sizeof(Identity{}.member));
            Identity id;
            if constexpr (std::is_polymorphic_v<T>)
                id.target = target ? dynamic_cast<void const*>(target) : nullptr;
            else
                id.target = target;
            id.kind = &typeid(M);
            std::memcpy(id.member.data(), &member, sizeof(M));
            return id;
        }
        friend bool operator==(Identity const& a, Identity const& b) noexcept {
            return a.target == b.target && *a.kind == *b.kind && a.member == b.member;
        }
    };

    struct Impl {
        template <class F> explicit Impl(F&& f) : call(std::forward<F>(f)) {}
        template <class F>
        Impl(F&& f, Identity identity) : call(std::forward<F>(f)), id(identity) {}
        std::function<void(Args...)> call;
        std::optional<Identity> id;
    };

    template <class P, class M> static std::shared_ptr<Impl const> MakeBound(P target, M member) {
        if (!target)
            throw NullReferenceException();
        auto* raw = &*target;
        auto identity = Identity::Of(raw, member);
        return std::make_shared<Impl>(
            [target = std::move(target), member](Args... args) {
                std::invoke(member, *target, std::forward<Args>(args)...);
            },
            identity);
    }

    template <class T, class M>
    static std::shared_ptr<Impl const> MakeWeak(std::weak_ptr<T> target, M member) {
        auto const alive = target.lock();
        if (!alive)
            throw NullReferenceException();
        auto identity = Identity::Of(alive.get(), member);
        return std::make_shared<Impl>(
            [target = std::move(target), member](Args... args) {
                if (auto const locked = target.lock())
                    std::invoke(member, *locked, std::forward<Args>(args)...);
            },
            identity);
    }

    std::shared_ptr<Impl const> _impl;
};

template <class TSender, class TArgs>
using TypedEventHandler =
    Delegate<void(std::shared_ptr<TSender> const&, std::shared_ptr<TArgs> const&)>;

// ---------------------------------------------------------------------------------------------
// Events

// A handler list that add and remove replace as a whole, by compare-and-swap, so that both are
// safe from any thread without a lock. The empty list is held as null. Raising calls the list read
// at its start, in the order the handlers were added; a handler that throws ends the raise and the
// error goes to whoever raised it.
template <class Handler> class Event {
public:
    using List = std::vector<Handler>;

    Event() = default;
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;

    void add(Handler const& handler) {
        if (!handler)
            return;
        Update([&](List const* current) {
            auto next = std::make_shared<List>();
            if (current) {
                next->reserve(current->size() + 1);
                *next = *current;
            }
            next->push_back(handler);
            return next;
        });
    }

    // Takes out the latest addition of an equal handler; an unknown handler changes nothing.
    void remove(Handler const& handler) {
        if (!handler)
            return;
        Update([&](List const* current) -> std::shared_ptr<List const> {
            if (!current)
                return nullptr;
            for (auto it = current->rbegin(); it != current->rend(); ++it) {
                if (*it == handler) {
                    if (current->size() == 1)
                        return nullptr;
                    auto next = std::make_shared<List>(*current);
                    next->erase(next->begin() + (current->rend() - it - 1));
                    return next;
                }
            }
            return Unchanged();
        });
    }

    // The handlers attached at this moment; null when there are none.
    std::shared_ptr<List const> Handlers() const noexcept { return _handlers.load(); }

    explicit operator bool() const noexcept { return static_cast<bool>(_handlers.load()); }

    template <class... A> void operator()(A const&... args) const {
        if (auto const list = _handlers.load())
            for (auto const& handler : *list)
                handler(args...);
    }

private:
    // A marker for "leave the list as it is" that differs from every real list, null included.
    static std::shared_ptr<List const> const& Unchanged() {
        static auto const marker = std::make_shared<List const>();
        return marker;
    }

    template <class Build> void Update(Build&& build) {
        auto current = _handlers.load();
        for (;;) {
            std::shared_ptr<List const> next = build(current.get());
            if (next == Unchanged())
                return;
            if (_handlers.compare_exchange_weak(current, next))
                return;
        }
    }

    std::atomic<std::shared_ptr<List const>> _handlers;
};

// ---------------------------------------------------------------------------------------------
// The user-interface dispatcher

// A queue of work for the thread that owns it. The host drives it: the headless host runs it
// when a test says so, the desktop host from the GLib main loop (the wake callback tells the host
// that work is waiting). Work that throws, and any fire_and_forget that fails, end up on the
// unhandled-error path: the error is written as one line to stderr, kept for inspection, and the
// queue goes on.
class DispatcherQueue final : public IInspectable {
public:
    using Work = std::function<void()>;

    // Makes a queue owned by the calling thread and makes it that thread's current queue.
    static std::shared_ptr<DispatcherQueue> CreateOnCurrentThread(Work wake = {});
    // The queue of the calling thread, or null when it has none.
    static std::shared_ptr<DispatcherQueue> GetForCurrentThread() noexcept;
    // Forgets the calling thread's queue.
    static void ResetCurrentThread() noexcept;

    // Safe from any thread. False once the queue has been shut down.
    bool TryEnqueue(Work work);
    // Runs work until the queue is empty, including work queued meanwhile; returns how much ran.
    std::size_t RunUntilIdle();
    bool HasThreadAccess() const noexcept { return std::this_thread::get_id() == _thread; }
    void Shutdown();

    void ReportUnhandledError(std::exception_ptr error);
    std::vector<std::string> UnhandledErrors() const;

    // The unhandled-error path of the calling thread: its queue's, or stderr alone without one.
    static void ReportUnhandledErrorOnCurrentThread(std::exception_ptr error);

    explicit DispatcherQueue(Work wake);

private:
    std::thread::id const _thread;
    Work const _wake;
    mutable std::mutex _lock;
    std::deque<Work> _work;
    std::vector<std::string> _errors;
    bool _shutdown = false;
};

// Describes an error for a log line: its what() when it has one.
std::string DescribeError(std::exception_ptr const& error);

// ---------------------------------------------------------------------------------------------
// Asynchronous operations

enum class AsyncStatus { Started, Completed, Error };

namespace impl {

// Resumes `continuation` on `dispatcher`: at once when already on its thread (or when there is no
// dispatcher), otherwise by queueing it there.
void ResumeOn(std::shared_ptr<DispatcherQueue> const& dispatcher,
              std::coroutine_handle<> continuation);

template <class T> struct AsyncResult {
    std::optional<T> value;
    void Take(T v) { value = std::move(v); }
    T Get() const { return *value; }
};
template <> struct AsyncResult<void> {
    void Get() const {}
};

// The state an operation shares between the code that completes it and the code that awaits it.
template <class T> class AsyncState : public AsyncResult<T> {
public:
    AsyncStatus Status() const {
        std::lock_guard guard(_lock);
        return _status;
    }
    std::exception_ptr Error() const {
        std::lock_guard guard(_lock);
        return _error;
    }

    void Finish(std::exception_ptr error) {
        std::coroutine_handle<> continuation;
        std::shared_ptr<DispatcherQueue> dispatcher;
        {
            std::lock_guard guard(_lock);
            if (_status != AsyncStatus::Started)
                return;
            _error = std::move(error);
            _status = _error ? AsyncStatus::Error : AsyncStatus::Completed;
            continuation = std::exchange(_continuation, nullptr);
            dispatcher = std::move(_dispatcher);
        }
        if (continuation)
            ResumeOn(dispatcher, continuation);
    }

    // False when the operation completed meanwhile, so the caller goes on at once.
    bool Suspend(std::coroutine_handle<> continuation) {
        std::lock_guard guard(_lock);
        if (_status != AsyncStatus::Started)
            return false;
        _continuation = continuation;
        _dispatcher = DispatcherQueue::GetForCurrentThread();
        return true;
    }

    T Resume() const {
        if (auto error = Error())
            std::rethrow_exception(error);
        return this->Get();
    }

private:
    mutable std::mutex _lock;
    AsyncStatus _status = AsyncStatus::Started;
    std::exception_ptr _error;
    std::coroutine_handle<> _continuation;
    std::shared_ptr<DispatcherQueue> _dispatcher;
};

template <class T> struct AsyncAwaiter {
    std::shared_ptr<AsyncState<T>> state;
    bool await_ready() const { return state->Status() != AsyncStatus::Started; }
    bool await_suspend(std::coroutine_handle<> h) { return state->Suspend(h); }
    T await_resume() const { return state->Resume(); }
};

template <class Operation, class T> struct AsyncPromiseBase {
    std::shared_ptr<AsyncState<T>> state = std::make_shared<AsyncState<T>>();
    std::exception_ptr error;

    Operation get_return_object() { return Operation(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }

    // The frame is gone before anyone hears of the result, so an awaiter that resumes at once
    // never races the end of this coroutine.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class Promise> void await_suspend(std::coroutine_handle<Promise> h) noexcept {
            auto state = std::move(h.promise().state);
            auto error = std::move(h.promise().error);
            h.destroy();
            state->Finish(std::move(error));
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

} // namespace impl

namespace impl {

// What IAsyncAction and IAsyncOperation<T> share: the state of one operation, seen from the side
// that waits for it. An empty one (default-constructed) is a null reference to every member,
// awaiting included.
template <class T> class AsyncInfo {
public:
    AsyncInfo() = default;
    explicit AsyncInfo(std::shared_ptr<AsyncState<T>> state) : _state(std::move(state)) {}

    AsyncStatus Status() const { return State().Status(); }
    std::exception_ptr ErrorCode() const { return State().Error(); }
    // The result of a completed operation; the failure of a failed one is rethrown.
    T GetResults() const {
        if (Status() == AsyncStatus::Started)
            throw InvalidOperationException("The operation has not completed yet.");
        return State().Resume();
    }
    explicit operator bool() const noexcept { return static_cast<bool>(_state); }

    AsyncAwaiter<T> operator co_await() const {
        if (!_state)
            throw NullReferenceException();
        return {_state};
    }

private:
    AsyncState<T> const& State() const {
        if (!_state)
            throw NullReferenceException();
        return *_state;
    }
    std::shared_ptr<AsyncState<T>> _state;
};

} // namespace impl

// Starts at once on the calling thread; a failure is kept and rethrown to whoever awaits it, never
// thrown by the call. Awaiting a pending operation resumes on the awaiting thread's dispatcher.
template <class T> class IAsyncOperation : public impl::AsyncInfo<T> {
public:
    struct promise_type : impl::AsyncPromiseBase<IAsyncOperation, T> {
        void return_value(T value) { this->state->Take(std::move(value)); }
    };
    using impl::AsyncInfo<T>::AsyncInfo;
};

class IAsyncAction : public impl::AsyncInfo<void> {
public:
    struct promise_type : impl::AsyncPromiseBase<IAsyncAction, void> {
        void return_void() {}
    };
    using impl::AsyncInfo<void>::AsyncInfo;
};

// The producing side of an operation that something outside a coroutine completes later (a host's
// launcher answering from its own callback, a test deciding when a launch ends).
template <class T> class AsyncCompletion {
public:
    IAsyncOperation<T> Operation() const { return IAsyncOperation<T>(_state); }
    void SetResult(T value) {
        _state->Take(std::move(value));
        _state->Finish(nullptr);
    }
    void SetException(std::exception_ptr error) { _state->Finish(std::move(error)); }

private:
    std::shared_ptr<impl::AsyncState<T>> _state = std::make_shared<impl::AsyncState<T>>();
};

// Work nobody awaits. It starts at once; a failure goes to the unhandled-error path of the thread
// on which it happens (the user-interface thread, where such work runs and resumes).
struct fire_and_forget {
    struct promise_type {
        fire_and_forget get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept {
            DispatcherQueue::ReportUnhandledErrorOnCurrentThread(std::current_exception());
        }
    };
};

// ---------------------------------------------------------------------------------------------
// Addresses

// An absolute address (RFC 3986, parsed by uriparser). Two addresses are equal when their
// normalized forms are: letter case of scheme and host, percent-encoding case and dot segments do
// not count; every other part, the fragment included, does. Characters that browsers keep raw in
// an address but RFC 3986 does not allow ("[ ] | { } ^ ` \ " < >", spaces, bytes beyond ASCII, a
// "%" that starts no escape, a second "#") are percent-encoded first, as browsers do when they
// send it, so that every address a browser engine reports is one.
class Uri final : public IInspectable {
public:
    // A relative or malformed text (a bad host or port, no scheme, an embedded NUL) is an argument
    // error whose message names the text.
    explicit Uri(std::string_view text);

    std::string const& AbsoluteUri() const noexcept { return _absoluteUri; }
    std::string const& RawUri() const noexcept { return _rawUri; }
    std::string const& SchemeName() const noexcept { return _schemeName; }
    std::string const& Host() const noexcept { return _host; }
    std::string const& Path() const noexcept { return _path; }
    std::string const& Query() const noexcept { return _query; }
    std::string const& Fragment() const noexcept { return _fragment; }
    std::optional<std::uint16_t> Port() const noexcept { return _port; }

    bool Equals(Uri const& other) const noexcept { return _absoluteUri == other._absoluteUri; }
    friend bool operator==(Uri const& a, Uri const& b) noexcept { return a.Equals(b); }

private:
    std::string _rawUri;
    std::string _absoluteUri;
    std::string _schemeName;
    std::string _host;
    std::string _path;
    std::string _query;
    std::string _fragment;
    std::optional<std::uint16_t> _port;
};

} // namespace Windows::Foundation
