#pragma once
// Turns C++ callables into lua_CFunctions. For a function known at compile time
// (`FunctionThunk<&Foo::Bar>`) the whole check / call / push is generated per function,
// with no heap allocation per call. Runtime callables (capturing lambdas) live in a
// userdata upvalue of their closure. Overload sets pick the candidate whose parameters
// fit best: an integer parameter fits a whole number better than a float parameter does.

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "luahost/binding/Errors.h"
#include "luahost/binding/Stack.h"

namespace luahost::detail {

template <class... T>
struct TypeList {};

template <class R, class... A>
struct Signature {
    using Ret = R;
    using Params = TypeList<A...>;
};

// Member functions take their object as a first parameter `C&`.
template <class F>
struct FnTraits;
template <class R, class... A>
struct FnTraits<R (*)(A...)> : Signature<R, A...> {};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : Signature<R, A...> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> : Signature<R, C&, A...> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : Signature<R, const C&, A...> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : Signature<R, C&, A...> {};
template <class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : Signature<R, const C&, A...> {};

template <class M>
struct CallOperatorTraits;
template <class R, class C, class... A>
struct CallOperatorTraits<R (C::*)(A...)> : Signature<R, A...> {};
template <class R, class C, class... A>
struct CallOperatorTraits<R (C::*)(A...) const> : Signature<R, A...> {};
template <class R, class C, class... A>
struct CallOperatorTraits<R (C::*)(A...) noexcept> : Signature<R, A...> {};
template <class R, class C, class... A>
struct CallOperatorTraits<R (C::*)(A...) const noexcept> : Signature<R, A...> {};
template <class F>
requires requires {
    &F::operator();
}
struct FnTraits<F> : CallOperatorTraits<decltype(&F::operator())> {};

template <class F, class... P, size_t... I>
int Invoke(lua_State* L, F&& f, TypeList<P...>, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments left to right.
    std::tuple<decltype(Arg<P>::Get(L, 1))...> args{Arg<P>::Get(L, static_cast<int>(I) + 1)...};
    auto call = [&f](auto&&... a) -> decltype(auto) {
        return std::invoke(std::forward<F>(f), std::forward<decltype(a)>(a)...);
    };
    if constexpr (std::is_void_v<decltype(std::apply(call, std::move(args)))>) {
        std::apply(call, std::move(args));
        return 0;
    } else {
        return PushResult(L, std::apply(call, std::move(args)));
    }
}

template <class F, class... P>
int InvokeAll(lua_State* L, F&& f, TypeList<P...> params) {
    return Invoke(L, std::forward<F>(f), params, std::index_sequence_for<P...>());
}

template <auto Fn>
int FunctionBody(lua_State* L) {
    return InvokeAll(L, Fn, typename FnTraits<decltype(Fn)>::Params());
}

template <class F>
int CallableBody(lua_State* L) {
    F& f = *static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
    return InvokeAll(L, f, typename FnTraits<F>::Params());
}

// How well the arguments on the stack fit the parameters: 0 not at all.
template <class P>
bool ScoreOne(lua_State* L, int index, int count, int& score) {
    if (index > count) {
        return Arg<P>::kOptional;
    }
    int match = Arg<P>::Match(L, index);
    score += match;
    return match > 0;
}
template <class... P>
int ScoreParams(lua_State* L, TypeList<P...>) {
    int count = lua_gettop(L);
    if (count > static_cast<int>(sizeof...(P))) {
        return 0;
    }
    int score = 1;
    int index = 0;
    bool fits = true;
    ((fits = fits && ScoreOne<P>(L, ++index, count, score)), ...);
    return fits ? score : 0;
}

std::string ArgumentTypes(lua_State* L);
// The called function's name as Lua sees it, or "?".
std::string CalledName(lua_State* L);

template <class... P>
std::string ParamNames(lua_State* L, TypeList<P...>, bool skipSelf) {
    (void)L;
    std::string text;
    int index = 0;
    ((index++ >= (skipSelf ? 1 : 0) ? void(text += (text.empty() ? "" : ", ") + Arg<P>::Name(L))
                                    : void()),
     ...);
    return text;
}

template <class F>
std::string SignatureText(lua_State* L, const std::string& name, bool method) {
    using Traits = FnTraits<F>;
    std::string text = name + "(" + ParamNames(L, typename Traits::Params(), method) + ")";
    std::string result = ResultName<typename Traits::Ret>(L);
    return result.empty() ? text : text + " -> " + result;
}

template <auto... Fns>
int OverloadBody(lua_State* L) {
    int scores[] = {ScoreParams(L, typename FnTraits<decltype(Fns)>::Params())...};
    int best = -1;
    int bestScore = 0;
    for (int i = 0; i < static_cast<int>(sizeof...(Fns)); ++i) {
        if (scores[i] > bestScore) {
            best = i;
            bestScore = scores[i];
        }
    }
    if (best < 0) {
        std::string candidates;
        ((candidates += (candidates.empty() ? "(" : " or (") +
                        ParamNames(L, typename FnTraits<decltype(Fns)>::Params(), false) + ")"),
         ...);
        throw ScriptError("no overload of '" + CalledName(L) + "' takes (" + ArgumentTypes(L) +
                          "); expected " + candidates);
    }
    int result = 0;
    int i = 0;
    (void)((i++ == best ? (result = FunctionBody<Fns>(L), true) : false) || ...);
    return result;
}

// The lua_CFunction for one function, or for an overload set.
template <auto... Fns>
lua_CFunction FunctionThunk() {
    if constexpr (sizeof...(Fns) == 1) {
        return &Guarded<&FunctionBody<Fns...>>;
    } else {
        return &Guarded<&OverloadBody<Fns...>>;
    }
}

// Pushes a closure owning a copy of `f`.
template <class F>
void PushCallable(lua_State* L, F&& f) {
    using D = std::decay_t<F>;
    static_assert(alignof(D) <= 8, "bound callables need at most 8-byte alignment");
    new (lua_newuserdata(L, sizeof(D))) D(std::forward<F>(f));
    if constexpr (!std::is_trivially_destructible_v<D>) {
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, &DestroyValue<D>);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
    }
    lua_pushcclosure(L, &Guarded<&CallableBody<D>>, 1);
}

}  // namespace luahost::detail
