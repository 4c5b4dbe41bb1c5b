-- Driven by ardour-vst3.sh through ardour7-lua (Dummy backend, no display).
-- Usage: ardour7-lua ardour-trial.lua MODE SESSION_DIR SESSION_NAME [LEN OUT.wav]
--   create DIR NAME               new 48 kHz session with one mono audio track "Sine"
--   add    DIR NAME LEN REF.wav   add the VST3 plug-in to "Sine" at its defaults, save, export LEN samples
--   set    DIR NAME LEN QUIET.wav set Volume to its minimum (normalised 0), save, export
--   reopen DIR NAME LEN AFTER.wav print the restored Volume value, export
-- Each process exports at most once and saves first: Ardour 7.3 sometimes crashes in free() when a Lua
-- SimpleExport object is destroyed (seen without any third-party plug-in too), which must not lose the session.
-- Lines starting with "TRIAL " are read by ardour-vst3.sh; "TRIAL done" ends a step that went through.

io.stdout:setvbuf ("line") -- keep what was printed if the process dies

local PLUGIN_NAME = "Hush - Sway Machine"
local PARAM_NAME  = "Volume"
local WAV_PRESET  = "75969a1c-3133-4694-864b-a1fa50e43348" -- Ardour's "WAV @ session-rate": 16 bit, no normalising

local mode, dir, name = arg[1], arg[2], arg[3]

-- quit () only flags the interpreter to stop, so failures unwind with error () to the pcall below
local function fail (msg) error ("TRIAL ERROR " .. msg, 0) end

local function hush_insert (route)
	local i = 0
	while true do
		local proc = route:nth_plugin (i)
		if proc:isnil () then return nil end
		if proc:display_name () == PLUGIN_NAME then return proc end
		i = i + 1
	end
end

-- the parameter's index among the plug-in's inputs, as LuaAPI.{get,set}_processor_param count them
local function param_index (proc)
	local plug = proc:to_insert ():plugin (0)
	local n = 0
	for j = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_input (j) then
			local _, t = plug:get_parameter_descriptor (j, ARDOUR.ParameterDescriptor ())
			if t[2].label == PARAM_NAME then return n end
			n = n + 1
		end
	end
	fail ("no parameter " .. PARAM_NAME)
end

local function export (path, len)
	local e = Session:simple_export ()
	if not e:set_preset (WAV_PRESET) then fail ("export preset not found") end
	e:set_folder (path:match ("^(.*)/[^/]+$"))
	e:set_name (path:match ("([^/]+)%.wav$"))
	e:set_range (0, len)
	if not e:check_outputs () then fail ("export has no outputs") end
	if not e:run_export () then fail ("export of " .. path .. " failed") end
	print ("TRIAL exported " .. path)
end

local function create ()
	local tl = Session:new_audio_track (1, 2, nil, 1, "Sine", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tl:size () ~= 1 then fail ("no track") end
	-- Ardour connects new tracks to the master bus from another thread, maybe after the save below: connect now
	local out, master = tl:front ():output (), Session:master_out ():input ()
	for c = 0, 1 do
		out:audio (c):connect (master:audio (c):name ())
		if not out:audio (c):connected_to (master:audio (c):name ()) then fail ("cannot connect Sine to Master") end
	end
	Session:save_state ("", false, false, false, false, false)
	print ("TRIAL created")
end

local function add (track, len)
	print ("TRIAL regions " .. track:to_track ():playlist ():region_list ():size ())
	print ("TRIAL connected " .. tostring (track:output ():audio (0):connected_to ("Master/audio_in 1")))
	local proc = ARDOUR.LuaAPI.new_plugin (Session, PLUGIN_NAME, ARDOUR.PluginType.VST3, "")
	if proc:isnil () then fail ("cannot instantiate the VST3 plug-in") end
	if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then fail ("cannot add the plug-in") end
	print ("TRIAL default " .. ARDOUR.LuaAPI.get_processor_param (proc, param_index (proc)))
	Session:save_state ("", false, false, false, false, false)
	export (arg[5], len)
end

local function set (track, len)
	local proc = hush_insert (track)
	if not proc then fail ("plug-in missing") end
	local idx = param_index (proc)
	ARDOUR.LuaAPI.set_processor_param (proc, idx, 0)
	print ("TRIAL set " .. ARDOUR.LuaAPI.get_processor_param (proc, idx))
	Session:save_state ("", false, false, false, false, false)
	export (arg[5], len)
end

local function reopen (track, len)
	local proc = hush_insert (track)
	if not proc then fail ("plug-in missing after reopening") end
	print ("TRIAL restored " .. ARDOUR.LuaAPI.get_processor_param (proc, param_index (proc)))
	export (arg[5], len)
end

local function run ()
	if mode == "create" then return create () end
	local track = Session:route_by_name ("Sine")
	if track:isnil () then fail ("track Sine missing") end
	local len = tonumber (arg[4])
	if mode == "add" then return add (track, len) end
	if mode == "set" then return set (track, len) end
	if mode == "reopen" then return reopen (track, len) end
	fail ("unknown mode " .. tostring (mode))
end

local be = AudioEngine:set_backend ("None (Dummy)", "", "")
if not be then
	print ("TRIAL ERROR no Dummy backend")
else
	be:set_device_name ("Silence")
	local ok
	if mode == "create" then ok = create_session (dir, name, 48000) else ok = load_session (dir, name) end
	if not ok then
		print ("TRIAL ERROR cannot open session " .. dir)
	else
		local good, err = pcall (run)
		if good then print ("TRIAL done") else print (err) end
		close_session ()
	end
end
quit ()
