# velqa_add_library(<name> [SOURCES ...] [FOLDERS ...] [EXCEPT ...] [PRIVATE_FOLDERS ...]
#                   [DEPENDS ...] [PRIVATE_DEPENDS ...])
#   A static library that sees only what it may use. Instead of the whole source tree, its
#   include path is a folder made for it in the build tree (build/include/<name>) that holds a
#   link to each of its FOLDERS (paths below the source root, "input" or "platform/linux/x11"),
#   so that includes keep their "folder/file.h" spelling. That folder is PUBLIC: users see what
#   the library shows, and the folders of its DEPENDS reach them the same way. A folder that is
#   neither the library's own nor one of its (transitive) DEPENDS' cannot be included: an
#   include that climbs up the dependency order fails to compile.
#     FOLDERS          the library's own folders, seen by the library and its users
#     EXCEPT           subfolders of FOLDERS that belong to other libraries ("input/editors")
#     PRIVATE_FOLDERS  folders only the library's own sources see (a backend's private headers)
#     DEPENDS          libraries the library and its users use (linked PUBLIC)
#     PRIVATE_DEPENDS  libraries only the library's sources use (linked PRIVATE)
#   Without SOURCES the library is an INTERFACE library (headers only).

# Makes <root>/<folder> show the source folder, leaving out the subfolders of except.
function(_velqa_link_folder root folder except)
    set(source ${CMAKE_SOURCE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${source})
        message(FATAL_ERROR "velqa_add_library: no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    set(held)
    foreach(sub IN LISTS except)
        string(FIND "${sub}" "${folder}/" at)
        if(at EQUAL 0)
            list(APPEND held ${sub})
        endif()
    endforeach()
    if(NOT held)
        file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
        return()
    endif()
    # A real folder with a link to every entry but the held subfolders; a new entry there makes
    # CMake run again.
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*)
    foreach(entry IN LISTS entries)
        set(path ${folder}/${entry})
        list(FIND held ${path} skip)
        if(skip EQUAL -1)
            set(deeper FALSE)
            foreach(sub IN LISTS held)
                string(FIND "${sub}" "${path}/" at)
                if(at EQUAL 0)
                    set(deeper TRUE)
                endif()
            endforeach()
            if(deeper)
                _velqa_link_folder(${root} ${path} "${held}")
            else()
                file(CREATE_LINK ${source}/${entry} ${root}/${path} SYMBOLIC)
            endif()
        endif()
    endforeach()
endfunction()

# The include folder of a target: a fresh build/include/<name> with the given folders in it.
function(velqa_include_folder target scope root)
    cmake_parse_arguments(F "" "" "FOLDERS;EXCEPT" ${ARGN})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS F_FOLDERS)
        _velqa_link_folder(${root} ${folder} "${F_EXCEPT}")
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()

function(velqa_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;FOLDERS;EXCEPT;PRIVATE_FOLDERS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
    if(L_SOURCES)
        add_library(${name} STATIC ${L_SOURCES})
        set(public PUBLIC)
    else()
        add_library(${name} INTERFACE)
        set(public INTERFACE)
    endif()
    if(L_FOLDERS)
        velqa_include_folder(${name} ${public} ${CMAKE_BINARY_DIR}/include/${name}
            FOLDERS ${L_FOLDERS} EXCEPT ${L_EXCEPT})
    endif()
    if(L_PRIVATE_FOLDERS)
        velqa_include_folder(${name} PRIVATE ${CMAKE_BINARY_DIR}/include/${name}-private
            FOLDERS ${L_PRIVATE_FOLDERS} EXCEPT ${L_EXCEPT})
    endif()
    if(L_DEPENDS)
        target_link_libraries(${name} ${public} ${L_DEPENDS})
    endif()
    if(L_PRIVATE_DEPENDS)
        target_link_libraries(${name} PRIVATE ${L_PRIVATE_DEPENDS})
    endif()
endfunction()
