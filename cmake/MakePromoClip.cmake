# Makes one promotion clip at build time (cmake -P): promoframes writes its frames as SVG from
# the clip's template and motion, ffmpeg (librsvg decoder, libx264) encodes them into an MP4
# that any phone plays, and rsvg-convert draws the first frame as the clip's preview picture.
# Arguments: FRAMES_TOOL MOTION TEMPLATE WORK FFMPEG RSVG VIDEO PREVIEW.
file(READ ${MOTION} motion)
string(JSON fps GET ${motion} fps)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${FRAMES_TOOL} ${MOTION} ${TEMPLATE} ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "promoframes failed for ${TEMPLATE}")
endif()
get_filename_component(video_dir ${VIDEO} DIRECTORY)
get_filename_component(preview_dir ${PREVIEW} DIRECTORY)
file(MAKE_DIRECTORY ${video_dir} ${preview_dir})
# Written beside the clip and renamed, so that a failed encode never leaves a clip behind.
execute_process(COMMAND ${FFMPEG} -nostdin -hide_banner -loglevel error -y -framerate ${fps}
                        -i ${WORK}/frame_%04d.svg -an -c:v libx264 -preset medium -crf 24 -g ${fps}
                        -pix_fmt yuv420p -threads 2 -movflags +faststart -f mp4 ${VIDEO}.part
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${VIDEO}.part)
    message(FATAL_ERROR "ffmpeg could not encode ${TEMPLATE}")
endif()
file(RENAME ${VIDEO}.part ${VIDEO})
execute_process(COMMAND ${RSVG} --output ${PREVIEW} ${WORK}/frame_0000.svg RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "rsvg-convert could not draw the preview of ${TEMPLATE}")
endif()
file(REMOVE_RECURSE ${WORK})
