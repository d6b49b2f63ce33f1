-- The version of this content; the host extracts again when its own is higher.
Version = {}

function Version.GetVersion()
    return 6
end
