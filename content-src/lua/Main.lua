-- Entry point the host runs first, once the script bundles are open.
function Main()
    print("Main.lua: scripts loaded")
end
